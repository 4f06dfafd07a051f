#include "app/worker.h"

#include <fmt/format.h>

#include <thread>

#include "app/platform/free_memory.h"
#include "common/display_error.h"
#include "common/json.h"
#include "common/log.h"

namespace tabrivo::app {
namespace {

// What the job's events go through: dropped once its conversion has been
// abandoned, wrapped with the caller's request id when it gave one.
class JobEvents final : public EventSink {
 public:
  JobEvents(EventSink& inner, const WorkerJob& job) : inner_(inner), job_(job) {}

  void emit(std::string_view event, std::string payload_json) override {
    if (job_.still_current && !job_.still_current()) {
      common::log_info(fmt::format("{}: dropped, its conversion was abandoned", event));
      return;
    }
    if (job_.request_id.empty()) {
      inner_.emit(event, std::move(payload_json));
      return;
    }
    inner_.emit(event, tagged_payload(job_.request_id, payload_json));
  }

 private:
  EventSink& inner_;
  const WorkerJob& job_;
};

}  // namespace

std::string tagged_payload(std::string_view request_id, std::string_view payload_json) {
  std::string tagged = R"({"requestId":)";
  tagged += Json(std::string(request_id)).dump();
  tagged += R"(,"payload":)";
  tagged.reserve(tagged.size() + payload_json.size() + 1);
  tagged += payload_json;
  tagged += '}';
  return tagged;
}

void run_worker_job(EventSink& sink, const WorkerJob& job) noexcept {
  JobEvents events(sink, job);
  try {
    try {
      job.work(events);
    } catch (const common::DisplayError& error) {
      if (!error.detail().empty()) {
        common::log_warning(fmt::format("{}: {} ({})", job.error_event, error.what(), error.detail()));
      }
      emit_text(events, job.error_event, error.what());
    } catch (const std::exception& error) {
      common::log_error(fmt::format("{}: unexpected failure: {}", job.error_event, error.what()));
      emit_text(events, job.error_event, kUnexpectedErrorText);
    } catch (...) {
      common::log_error(fmt::format("{}: unexpected failure of unknown type", job.error_event));
      emit_text(events, job.error_event, kUnexpectedErrorText);
    }
  } catch (...) {
    // The sink itself failed (out of memory); nobody is left to tell.
    common::log_error(fmt::format("{}: the outcome event could not be sent", job.error_event));
  }
}

void start_worker(EventSink& events, WorkerJob job, std::function<void()> done) {
  auto body = [&events, job = std::move(job), done = std::move(done)]() {
    run_worker_job(events, job);
    // What the job freed (a sheet's rows, a cleaning's intermediate columns)
    // is not kept for the process while the user goes on to the next step.
    return_free_memory();
    if (done) done();
  };
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& error) {
    // No thread to be had: report the failure the way the worker would have.
    common::log_error(fmt::format("cannot start a worker thread: {}", error.what()));
    JobEvents job_events(events, job);
    emit_text(job_events, job.error_event, kUnexpectedErrorText);
    if (done) done();
  }
}

}  // namespace tabrivo::app
