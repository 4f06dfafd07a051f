// The update check: asks the update server which version is the latest and
// compares it with ours. Blocks for up to about six seconds when the server
// does not answer; the command runs it on the task pool and the start page
// does not wait for it. Without an address nothing is asked.
#pragma once

#include <string_view>

#include "update/update_settings.h"

namespace tabrivo::update {

// The reply of request_version, as the start page reads it.
enum class VersionReply : int {
  Different = 200,       // the server names another version than ours
  SameOrNoAnswer = 201,  // the server names ours, did not answer in time or
                         // with status 200, or no address is configured
  Unreadable = 500,      // the server answered something that is no ResponseData
};

// Never throws for anything the server does. Failures are logged and paced
// by settings.failure_pause before the reply.
VersionReply request_version(const UpdateSettings& settings, std::string_view own_version);

}  // namespace tabrivo::update
