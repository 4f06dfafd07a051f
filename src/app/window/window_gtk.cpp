// The window on Linux: GTK 3 + WebKitGTK 4.1, built as the window module
// (see window_module.h). With window_icon.cpp, the only files that include
// GTK or WebKit headers; they use nothing of the program but the
// WindowHost they are given.
//
// Pages are served under tabrivo://app/. Calls and shell calls come as
// script messages with reply on the handler "tabrivo"; the host turns them
// into command calls. Events go to the page by script evaluation. Everything
// here runs on the GTK main thread; replies and scripts from other threads
// are posted to it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "app/window/window_icon.h"
#include "app/window/window_module.h"

namespace tabrivo::app {
namespace {

// Runs one GTK window holding one WebKit view and passes what happens in the view to a WindowHost.
// run_gtk_window names the process, opens the display, sets the icon, builds a GtkWindowShell and
// then blocks in gtk_main until the window is destroyed. The shell creates the view and its
// handlers first, attaches itself to the host, and only then creates the window and loads the
// start page. Scripts, posted work and message replies go through post_to_main_thread, so they
// reach GTK and WebKit on the main thread in the order they were posted.
constexpr const char* kScheme = "tabrivo";
constexpr const char* kStartUri = "tabrivo://app/index.html";
// The signal name connected in create_web_view ends in this same word ("::tabrivo"). Change both
// together, or the page's messages reach no callback.
constexpr const char* kMessageHandler = "tabrivo";

// Runs `work` on the GTK main thread, after everything posted before it.
void post_to_main_thread(std::function<void()> work) {
  // The closure has to outlive this call, so it moves to the heap; GLib deletes it through the
  // destroy function below once the callback has run.
  auto* heap = new std::function<void()>(std::move(work));
  // Idle sources of equal priority run in the order they were added, so the fixed priority is what
  // keeps the posting order.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Makes the source one-shot; otherwise the loop would run the same work again and again.
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Wraps the content in a stream without copying the bytes: the GBytes points into the heap string
// and deletes it when its last reference goes. The caller owns the returned stream.
GInputStream* stream_of(std::string content) {
  auto* heap = new std::string(std::move(content));
  GBytes* bytes = g_bytes_new_with_free_func(heap->data(), heap->size(),
                                             [](gpointer data) {
                                               delete static_cast<std::string*>(data);
                                             },
                                             heap);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  return stream;
}

void finish_request(WebKitURISchemeRequest* request, PageResponse answer) {
  // Taken before the content is moved into the stream, after which its size can no longer be
  // relied on.
  const auto size = static_cast<gint64>(answer.content.size());
  GInputStream* stream = stream_of(std::move(answer.content));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // These drop only this function's own references; WebKit keeps what it needs while it is still
  // reading the stream.
  g_object_unref(response);
  g_object_unref(stream);
}

// A member of the page's message: nothing when absent, "" when not a string.
std::optional<std::string> string_member(JSCValue* object, const char* name) {
  if (jsc_value_object_has_property(object, name) == FALSE) return std::nullopt;
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (value != nullptr && jsc_value_is_string(value)) {
    // JavaScriptCore hands over a newly allocated string, so it is copied and then released with
    // g_free.
    char* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  }
  if (value != nullptr) g_object_unref(value);
  return text;
}

// Example: {call: "x", args: 5} gives call "x", args "" and nothing for the other optional
// members.
PageMessage page_message_of(JSCValue* object) {
  PageMessage message;
  // Only the presence of the member counts, so {ready: false} also sets ready to true.
  message.ready = jsc_value_object_has_property(object, "ready") != FALSE;
  message.part = string_member(object, "part");
  message.text = string_member(object, "text");
  message.call = string_member(object, "call");
  message.upload = string_member(object, "upload");
  message.args = string_member(object, "args");
  message.shell = string_member(object, "shell");
  return message;
}

// The signal and scheme callbacks below carry a raw pointer to this object, so it must stay at its
// address for as long as they can fire. The host is held by reference and must live as long.
class GtkWindowShell final : public NativeWindow {
 public:
  // attach comes after the view exists, because run_script needs it, and before create_window,
  // which starts the first load. window_ is still null while attach runs.
  GtkWindowShell(WindowHost& host, const WindowOptions& options) : host_(host) {
    create_web_view(options.automation);
    host_.attach(*this);
    create_window(options);
  }

  void post(std::function<void()> work) override { post_to_main_thread(std::move(work)); }

  // The posted closure owns the script until it has been handed to WebKit. No callback is passed,
  // so the script's result or exception is not reported back.
  void run_script(std::string script) override {
    post_to_main_thread([this, script = std::move(script)] {
      webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(web_view_), script.c_str(),
                                          static_cast<gssize>(script.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    });
  }

  // Returns as soon as the dialog is shown; `done` runs later, from the dialog's response. It gets
  // nullopt on cancel and also when no path comes back, so it never sees an empty list.
  void choose_folders(FolderRequest request,
                      std::function<void(std::optional<std::vector<std::string>>)> done) override {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "选择文件夹", GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "选择", "取消");
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), request.multiple);
    if (!request.start_folder.empty()) {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), request.start_folder.c_str());
    }
    run_dialog(dialog, [done = std::move(done)](GtkFileChooser* chooser, bool accepted) {
      if (!accepted) return done(std::nullopt);
      std::vector<std::string> paths;
      // Both the list and each name in it belong to the caller: the names are freed one by one in
      // the loop, the list nodes after it.
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* item = files; item != nullptr; item = item->next) {
        paths.emplace_back(static_cast<char*>(item->data));
        g_free(item->data);
      }
      g_slist_free(files);
      done(paths.empty() ? std::nullopt : std::optional(std::move(paths)));
    });
  }

  // Asynchronous like choose_folders, with a single path as the result.
  void choose_save_path(SaveRequest request,
                        std::function<void(std::optional<std::string>)> done) override {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "保存文件", GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SAVE, "保存", "取消");
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    for (const FileFilter& filter : request.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const std::string& extension : filter.extensions) {
        // Extensions are expected without a dot: "xlsx" becomes the pattern "*.xlsx".
        gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
      }
      // The chooser takes over the new filter's floating reference, so it is not released here.
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), gtk_filter);
    }
    if (!request.default_path.empty()) {
      gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog), request.default_path.c_str());
    }
    run_dialog(dialog, [done = std::move(done)](GtkFileChooser* chooser, bool accepted) {
      // The name can be null even after acceptance, when the choice has no local path; that is
      // reported like a cancel.
      char* path = accepted ? gtk_file_chooser_get_filename(chooser) : nullptr;
      if (path == nullptr) return done(std::nullopt);
      std::string chosen = path;
      g_free(path);
      done(std::move(chosen));
    });
  }

  // Destroying the window emits "destroy", which quits gtk_main and so lets run_gtk_window return.
  void close_window() override { gtk_widget_destroy(window_); }

 private:
  using DialogDone = std::function<void(GtkFileChooser*, bool accepted)>;

  // Shows the dialog without blocking and calls `done` on its response. The callback lives on the
  // heap as the signal's data and is deleted together with the connection.
  void run_dialog(GtkFileChooserNative* dialog, DialogDone done) {
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect_data(
        dialog, "response",
        G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
          (*static_cast<DialogDone*>(data))(GTK_FILE_CHOOSER(native),
                                            response == GTK_RESPONSE_ACCEPT);
          // Drops the reference from the dialog's creation. The running emission holds its own, so
          // the dialog and the callback last until this handler returns.
          g_object_unref(native);
        }),
        new DialogDone(std::move(done)),
        [](gpointer data, GClosure*) { delete static_cast<DialogDone*>(data); },
        static_cast<GConnectFlags>(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  void create_web_view(bool automation) {
    WebKitWebContext* context = webkit_web_context_get_default();
    if (automation) allow_automation(context);
    webkit_web_context_register_uri_scheme(
        context, kScheme,
        [](WebKitURISchemeRequest* request, gpointer self) {
          static_cast<GtkWindowShell*>(self)->serve_request(request);
        },
        this, nullptr);
    // Makes WebKit treat the program's pages as a secure origin, as it does https pages.
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), kScheme);

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kMessageHandler,
                                                                           nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::tabrivo",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                       static_cast<GtkWindowShell*>(self)->on_message(value, reply);
                       // TRUE tells WebKit that the message is handled, even though the reply may
                       // still be pending.
                       return TRUE;
                     }),
                     this);
    // The message handler and the automation flag are given at construction, since both properties
    // can be set only then.
    web_view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager,
                                        "is-controlled-by-automation", automation ? TRUE : FALSE,
                                        nullptr));
    g_object_unref(manager);

    g_signal_connect(web_view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       // The later stages of the same load (redirected, committed, finished) are
                       // ignored, so the host hears of a load once, at its start.
                       if (event == WEBKIT_LOAD_STARTED) {
                         static_cast<GtkWindowShell*>(self)->host_.page_loading();
                       }
                     }),
                     this);
    // window.close() in the page, or a WebDriver client ending its session.
    g_signal_connect(web_view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                       static_cast<GtkWindowShell*>(self)->close_window();
                     }),
                     this);
    g_signal_connect(web_view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                       return static_cast<GtkWindowShell*>(self)->decide_navigation(decision, type);
                     }),
                     this);
  }

  // A WebDriver session drives the one view there is: asked for a browsing
  // context, the session gets the window's own view.
  void allow_automation(WebKitWebContext* context) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(
        context, "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
          WebKitApplicationInfo* info = webkit_application_info_new();
          webkit_application_info_set_name(info, "Tabrivo");
          webkit_automation_session_set_application_info(session, info);
          webkit_application_info_unref(info);
          g_signal_connect(session, "create-web-view",
                           G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell) -> WebKitWebView* {
                             // WebKit requires a view created with "is-controlled-by-automation"
                             // here; create_web_view sets it from the same option that leads to
                             // this handler.
                             return WEBKIT_WEB_VIEW(static_cast<GtkWindowShell*>(shell)->web_view_);
                           }),
                           self);
        }),
        this);
  }

  // The host says where the view may go (and opens web addresses itself).
  gboolean decide_navigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    // Other decisions, such as those on responses, keep WebKit's default. The cast below is valid
    // only for these two types.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (host_.may_navigate(uri != nullptr ? uri : "",
                           type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
      return FALSE;
    }
    // Returning TRUE alone would leave the decision open; ignoring it is what stops the
    // navigation.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  void create_window(const WindowOptions& options) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window_, "main");
    gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), options.width, options.height);
    GdkGeometry hints{};
    hints.min_width = options.min_width;
    hints.min_height = options.min_height;
    // The mask makes GTK read only the two minimum fields; the zeroes in the others have no
    // effect.
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);

    g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window_), web_view_);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view_), kStartUri);
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
  }

  // Passes one page message to the host and answers the page's promise: accepted text resolves it,
  // anything else rejects it with the text as the error.
  void on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
    if (!jsc_value_is_object(value)) {
      webkit_script_message_reply_return_error_message(reply, "bridge message is not an object");
      return;
    }
    // The reply may come later and from another thread.
    auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    // The two references taken here are released in the posted closure. That is why the host must
    // reply exactly once: no reply would leak them, a second would use them after release.
    webkit_script_message_reply_ref(reply);
    host_.page_message(page_message_of(value), [context, reply](bool accepted, std::string text) {
      post_to_main_thread([context, reply, accepted, text = std::move(text)] {
        if (accepted) {
          GBytes* bytes = g_bytes_new(text.data(), text.size());
          // Built from bytes with their length, so a NUL character inside the text does not cut
          // the answer short.
          JSCValue* answer = jsc_value_new_string_from_bytes(context, bytes);
          webkit_script_message_reply_return_value(reply, answer);
          g_object_unref(answer);
          g_bytes_unref(bytes);
        } else {
          webkit_script_message_reply_return_error_message(reply, text.c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
      });
    });
  }

  void serve_request(WebKitURISchemeRequest* request) {
    // The path leaves out scheme and host: the start page is asked for as "/index.html". The
    // request is answered before this returns, so a slow host holds up the window.
    finish_request(request, host_.page_request(webkit_uri_scheme_request_get_path(request)));
  }

  WindowHost& host_;
  GtkWidget* window_ = nullptr;
  GtkWidget* web_view_ = nullptr;
};

}  // namespace

// The module's one export (see window_module.h).
std::string run_gtk_window(WindowHost& host, const WindowOptions& options) {
  set_desktop_names();
  if (!gtk_init_check(nullptr, nullptr)) return "cannot open the display";
  // Needs the open display, and comes before the shell so that its window starts with the icon.
  set_default_window_icon(host);
  // Lives until the process ends: closing the window ends the process.
  static std::unique_ptr<GtkWindowShell> shell;
  shell = std::make_unique<GtkWindowShell>(host, options);
  gtk_main();
  return "";
}

}  // namespace tabrivo::app

extern "C" __attribute__((visibility("default"))) const tabrivo::app::WindowModule*
tabrivo_window_module() {
  static const tabrivo::app::WindowModule module{tabrivo::app::kWindowModuleVersion,
                                                 &tabrivo::app::run_gtk_window};
  return &module;
}
