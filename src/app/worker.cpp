#include "app/worker.h"

#include <fmt/format.h>

#include <thread>

#include "common/display_error.h"
#include "common/log.h"

namespace tabrivo::app {

void run_worker_job(EventSink& events, const WorkerJob& job) noexcept {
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
    if (done) done();
  };
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& error) {
    // No thread to be had: report the failure the way the worker would have.
    common::log_error(fmt::format("cannot start a worker thread: {}", error.what()));
    emit_text(events, job.error_event, kUnexpectedErrorText);
    if (done) done();
  }
}

}  // namespace tabrivo::app
