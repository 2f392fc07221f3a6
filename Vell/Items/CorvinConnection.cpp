#include "Vell/Items/CorvinConnection.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Items/CorvinSession.h"

namespace vell::Corvin {

Connection& Connection::shared() {
    static auto* const connection = new Connection(DiagnosticLogger::shared());
    return *connection;
}

Connection::Connection(std::shared_ptr<DiagnosticLogger> logger)
    : logger_(logger),
      diagLog_("Corvin.Connection", std::move(logger)),
      loggingSync_(std::make_shared<Locked<LoggingSyncState>>()),
      session_(std::make_unique<Session>(GlobalQueue::userInteractive(), diagLog_,
                                         markingPendingOnInvalidation(loggingSync_))) {}

Connection::~Connection() = default;

Task<void> Connection::start() {
    VELL_ASSERT_MAIN_ACTOR();
    auto exchange = session_->send(Request::start());
    co_await std::move(exchange);
}

Task<void> Connection::recycle() {
    VELL_ASSERT_MAIN_ACTOR();
    auto exchange = session_->send(Request::recycle());
    co_await std::move(exchange);
    session_->cancel("recycle");
}

}  // namespace vell::Corvin
