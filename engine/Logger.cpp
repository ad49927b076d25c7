/*
 * Prints each log line to stderr and then passes it to the registered handlers on the calling
 * thread. The public calls meet in Write, which takes the current handler list under the mutex and
 * raises it with the mutex released. Adding or removing a handler builds a new list and swaps it
 * in, so a raise already under way finishes with the list it started with. A per-thread flag keeps
 * a handler's own log lines from being raised again; they are still printed.
 */
#include "engine/Logger.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Guarded.h"

namespace Velmor::Engine {

namespace {

struct HandlerList {
    std::mutex mutex;
    // Only grows, even across ResetForTests, so an id from before a reset cannot remove a handler
    // added after it.
    int nextId = 1;
    // Copy-on-write, so a handler may add or remove handlers while the list is being raised.
    std::shared_ptr<const std::vector<std::pair<int, Logger::Handler>>> handlers =
        std::make_shared<std::vector<std::pair<int, Logger::Handler>>>();
};

HandlerList& Handlers() {
    // Built on first use, so code that runs during static initialisation can already add handlers
    // or log.
    static HandlerList list;
    return list;
}

spdlog::logger& Output() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        auto created = std::make_shared<spdlog::logger>("velmor", sink);
        created->set_pattern("[%H:%M:%S.%e] [%l] %v");
        created->set_level(spdlog::level::debug);
        return created;
    }();
    return *logger;
}

// Assert and Exception share the error level. A value outside the enum falls through to info.
spdlog::level::level_enum LevelOf(LogType type) {
    switch (type) {
        case LogType::Error:
        case LogType::Assert:
        case LogType::Exception:
            return spdlog::level::err;
        case LogType::Warning:
            return spdlog::level::warn;
        case LogType::Log:
            break;
    }
    return spdlog::level::info;
}

// Per thread, so a handler running on one thread does not silence the handlers for lines logged on
// another.
thread_local bool insideHandler = false;

}  // namespace

void Logger::Exception(const std::exception& error) {
    // typeid on the reference gives the thrown type, not std::exception; the text of name()
    // depends on the compiler.
    Write(LogType::Exception, std::string(typeid(error).name()) + ": " + error.what());
}

void Logger::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    // The message goes in as an argument, not as the format string, so braces in it are printed as
    // they are.
    Output().log(LevelOf(type), "{}", message);
    // A handler that logs must not raise the handlers again.
    if (insideHandler) {
        return;
    }
    std::shared_ptr<const std::vector<std::pair<int, Handler>>> snapshot;
    {
        std::lock_guard lock(Handlers().mutex);
        snapshot = Handlers().handlers;
    }
    insideHandler = true;
    for (const auto& entry : *snapshot) {
        const Handler& handler = entry.second;
        // Straight to the output: a failing handler must not be handed its own failure.
        Catching([&] { handler(message, stackTrace, type); },
                 [](std::string_view failure, const std::exception*) {
                     Output().error("log handler failed: {}", failure);
                 });
    }
    insideHandler = false;
}

int Logger::AddHandler(Handler handler) {
    auto& list = Handlers();
    std::lock_guard lock(list.mutex);
    auto next = std::make_shared<std::vector<std::pair<int, Handler>>>(*list.handlers);
    int id = list.nextId++;
    next->emplace_back(id, std::move(handler));
    list.handlers = std::move(next);
    return id;
}

void Logger::RemoveHandler(int id) {
    auto& list = Handlers();
    std::lock_guard lock(list.mutex);
    auto next = std::make_shared<std::vector<std::pair<int, Handler>>>(*list.handlers);
    // An unknown id removes nothing and is not an error.
    std::erase_if(*next, [id](const auto& entry) { return entry.first == id; });
    list.handlers = std::move(next);
}

void Logger::ResetForTests() {
    {
        auto& list = Handlers();
        std::lock_guard lock(list.mutex);
        list.handlers = std::make_shared<std::vector<std::pair<int, Handler>>>();
    }
}

}  // namespace Velmor::Engine
