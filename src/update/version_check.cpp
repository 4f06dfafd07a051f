#include "update/version_check.h"

#include <fmt/format.h>

#include <thread>

#include "common/log.h"
#include "update/body_decoding.h"
#include "update/http_fetch.h"
#include "update/response_data.h"

namespace tabrivo::update {
namespace {

// A failed check replies only after a pause; the start page keeps its
// agreement box disabled until then.
VersionReply after_pause(const UpdateSettings& settings, VersionReply reply, std::string_view why) {
  common::log_info(fmt::format("update check: {}", why));
  if (settings.pause) {
    settings.pause(settings.failure_pause);
  } else {
    std::this_thread::sleep_for(settings.failure_pause);
  }
  return reply;
}

}  // namespace

VersionReply request_version(const UpdateSettings& settings, std::string_view own_version) {
  // No address: this build checks for nothing, and says so at once.
  if (settings.base_address.empty()) return VersionReply::SameOrNoAnswer;
  detail::FetchOutcome outcome = detail::fetch(
      settings.base_address, kLatestVersionPath,
      {settings.head_time_limit, settings.body_time_limit, settings.body_size_limit});
  switch (outcome.kind) {
    case detail::FetchOutcome::Kind::NoAnswer:
      return after_pause(settings, VersionReply::SameOrNoAnswer, outcome.failure);
    case detail::FetchOutcome::Kind::BodyUnreadable:
      return after_pause(settings, VersionReply::Unreadable, outcome.failure);
    case detail::FetchOutcome::Kind::Answered:
      break;
  }
  // A redirect, a missing page or a server error may carry a well-formed
  // body (a proxy's, a stale one); only a plain success is the server's answer.
  if (outcome.status != 200) {
    return after_pause(settings, VersionReply::SameOrNoAnswer,
                       fmt::format("answered with status {}", outcome.status));
  }

  const std::optional<std::string> text = decode_body(outcome.body, outcome.content_type);
  if (!text) {
    return after_pause(settings, VersionReply::Unreadable,
                       fmt::format("answer not readable as {}", outcome.content_type));
  }
  const std::optional<ResponseData> answer = parse_response_data(*text);
  if (!answer) return after_pause(settings, VersionReply::Unreadable, "answer is no ResponseData");

  // Any difference counts as an update: versions are not ordered.
  return answer->data == own_version ? VersionReply::SameOrNoAnswer : VersionReply::Different;
}

}  // namespace tabrivo::update
