// The command table: the only entrance to the back end. Every transport
// (window, script runner, HTTP server, batch job) turns a call into a name,
// an argument object, a reply callback and an event sink, and hands it here.
//
// A handler decodes its arguments first (an ArgumentError rejects the call
// before anything runs) and returns the bound work:
//   - `run` produces the reply; it runs on the calling thread for commands
//     registered as Runs::EventLoop and on the task pool for Runs::Task;
//   - `worker`, when set, runs on a new thread started after the reply and
//     never joined (read_excel_file and the four cleanings). It reports by
//     events only; a failure it throws becomes its error event.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/arguments.h"
#include "app/event_sink.h"
#include "app/task_runtime.h"
#include "common/json.h"

namespace tabrivo::store {
class ConversionStore;
}
namespace tabrivo::sheets {
class SheetCache;
}

namespace tabrivo::app {

enum class Runs { EventLoop, Task };

struct WorkerJob {
  std::string error_event;               // sent with the failure's text
  std::function<void(EventSink&)> work;  // sends its success event itself
  // The caller's own name for this call (the optional "requestId"); when
  // set, every event of the job comes as {"requestId": ..., "payload": ...},
  // so a page can tell its outcome from that of an earlier call.
  std::string request_id{};
  // When set and false, the job's conversion was abandoned: its events are
  // dropped.
  std::function<bool()> still_current{};
};

struct BoundCommand {
  std::function<Json()> run;
  WorkerJob worker{};  // empty `work`: no worker
};

// What every handler may use. Lives as long as the process.
struct CommandContext {
  EventSink& events;
  store::ConversionStore& store;
  sheets::SheetCache& sheets;  // the sheets the mapping pages hold handles to
};

using CommandHandler = std::function<BoundCommand(const Arguments&, const CommandContext&)>;

// The reply of a call: JSON text when accepted, the rejection text otherwise.
struct CommandReply {
  bool accepted = false;
  std::string text;
};

class CommandTable {
 public:
  CommandTable(TaskRuntime& tasks, store::ConversionStore& store);
  ~CommandTable();
  CommandTable(const CommandTable&) = delete;
  CommandTable& operator=(const CommandTable&) = delete;

  void add(std::string name, Runs runs, CommandHandler handler);
  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;
  sheets::SheetCache& sheets() noexcept { return *sheets_; }

  using ReplyCallback = std::function<void(CommandReply)>;
  using SettledCallback = std::function<void()>;

  // Runs one call. `reply` is called exactly once, on the calling thread or a
  // pool thread. `settled`, if given, is called after the reply and, for a
  // command with a worker, after the worker has sent its outcome event.
  // Events of the call go to `events`, which must outlive the call.
  void dispatch(std::string_view name, const Arguments& arguments, EventSink& events,
                ReplyCallback reply, SettledCallback settled = {});

 private:
  struct Entry {
    Runs runs;
    CommandHandler handler;
  };

  TaskRuntime& tasks_;
  store::ConversionStore& store_;
  std::unique_ptr<sheets::SheetCache> sheets_;
  std::map<std::string, Entry, std::less<>> entries_;
};

// The text a failure shows when it carries no display text of its own.
inline constexpr std::string_view kUnexpectedErrorText = "处理失败：程序内部错误，详情见日志";

}  // namespace tabrivo::app
