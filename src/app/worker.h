// The worker pattern of read_excel_file and the four cleanings: the job runs
// on a thread of its own, never joined, and reports only by events. This is
// the one place where a worker's failure becomes its error event.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/command_table.h"

namespace tabrivo::app {

// The payload of an event answering a call that named itself: the call's
// request id and the event's own payload.
std::string tagged_payload(std::string_view request_id, std::string_view payload_json);

// Runs the job on the calling thread: on failure sends job.error_event with
// the display text (or kUnexpectedErrorText, logging the cause).
void run_worker_job(EventSink& events, const WorkerJob& job) noexcept;

// Starts the job on a new detached thread; `done` (if set) runs on that
// thread after the job has sent its outcome event.
void start_worker(EventSink& events, WorkerJob job, std::function<void()> done);

}  // namespace tabrivo::app
