/*
 * Maps command names to handlers and carries each call from lookup to its one reply. The handler
 * decodes the arguments on the calling thread; the work it returns then runs there or on the task
 * pool, and an accepted reply may be followed by a worker thread. The entries have no lock, so
 * commands must be added before calls arrive on other threads.
 */
#include "app/command_table.h"

#include <fmt/format.h>

#include "app/worker.h"
#include "common/display_error.h"
#include "common/log.h"
#include "sheets/sheet_cache.h"

namespace tabrivo::app {
namespace {

CommandReply rejection(std::string text) { return {false, std::move(text)}; }

// Runs the bound work and turns its value or failure into the call's reply.
CommandReply run_to_reply(std::string_view name, const std::function<Json()>& run) {
  try {
    const Json value = run ? run() : Json();
    // The inner try covers only the writing of the reply, which fails for a string that is not
    // UTF-8, for example. A Json exception thrown by run itself goes to the general handler below.
    try {
      return {true, value.dump()};
    } catch (const Json::exception& error) {
      common::log_error(fmt::format("reply of {} is not JSON: {}", name, error.what()));
      return rejection(fmt::format("command {}: the reply cannot be written as JSON", name));
    }
  } catch (const common::DisplayError& error) {
    if (!error.detail().empty()) {
      common::log_warning(fmt::format("{}: {} ({})", name, error.what(), error.detail()));
    }
    return rejection(error.what());
  } catch (const std::exception& error) {
    common::log_error(fmt::format("{}: unexpected failure: {}", name, error.what()));
    return rejection(std::string(kUnexpectedErrorText));
  }
}

}  // namespace

CommandTable::CommandTable(TaskRuntime& tasks, store::ConversionStore& store)
    : tasks_(tasks), store_(store), sheets_(std::make_unique<sheets::SheetCache>()) {}

// Defined here because the header only declares SheetCache, and unique_ptr needs the complete type
// to delete it.
CommandTable::~CommandTable() = default;

void CommandTable::add(std::string name, Runs runs, CommandHandler handler) {
  entries_.insert_or_assign(std::move(name), Entry{runs, std::move(handler)});
}

bool CommandTable::contains(std::string_view name) const { return entries_.contains(name); }

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

void CommandTable::dispatch(std::string_view name, const Arguments& arguments, EventSink& events,
                            ReplyCallback reply, SettledCallback settled) {
  auto reject_now = [&](std::string text) {
    reply(rejection(std::move(text)));
    if (settled) settled();
  };

  const auto entry = entries_.find(name);
  if (entry == entries_.end()) return reject_now(fmt::format("command {} not found", name));
  if (!arguments.is_object()) {
    return reject_now(fmt::format("command {}: the arguments must be a JSON object", name));
  }

  BoundCommand bound;
  try {
    bound = entry->second.handler(arguments, CommandContext{events, store_, *sheets_});
  } catch (const ArgumentError& error) {
    return reject_now(error.what());
  } catch (const common::DisplayError& error) {
    return reject_now(error.what());
  } catch (const std::exception& error) {
    common::log_error(fmt::format("{}: arguments could not be read: {}", name, error.what()));
    return reject_now(fmt::format("command {}: the arguments could not be read", name));
  }

  // The name is copied because the caller's view may be gone when a pool thread runs this. events
  // is held by reference only.
  auto finish = [name = std::string(name), bound = std::move(bound), &events,
                 reply = std::move(reply), settled = std::move(settled)]() mutable {
    CommandReply outcome = run_to_reply(name, bound.run);
    // Read before outcome is moved into reply. A rejected run does not start its worker.
    const bool start = outcome.accepted && static_cast<bool>(bound.worker.work);
    reply(std::move(outcome));
    if (start) {
      // settled passes to the worker here; without a worker it is called right after the reply.
      start_worker(events, std::move(bound.worker), std::move(settled));
    } else if (settled) {
      settled();
    }
  };

  if (entry->second.runs == Runs::EventLoop) {
    finish();
  } else {
    tasks_.post(std::move(finish));
  }
}

}  // namespace tabrivo::app
