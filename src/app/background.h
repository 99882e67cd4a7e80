// The one way the desktop tool runs work away from the window thread:
// QtConcurrent::run on a thread pool of the caller's, the result handed
// back on the thread of a context object by a QFutureWatcher. Import,
// the stitched preview strip and export all go through it.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

namespace tamberlo::app {

// Runs `work()` on `pool`, then `done(result)` on `context`'s thread. When
// `context` is destroyed first, `done` never runs; the pool's owner waits
// for the work (QThreadPool::waitForDone) before the things it reads go.
template <typename Work, typename Done>
void RunInBackground(QThreadPool& pool, QObject* context, Work work, Done done) {
  using Result = std::invoke_result_t<Work>;
  auto* watcher = new QFutureWatcher<Result>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                   [watcher, done = std::move(done)]() mutable {
                     watcher->deleteLater();
                     done(watcher->result());
                   });
  watcher->setFuture(QtConcurrent::run(&pool, std::move(work)));
}

}  // namespace tamberlo::app
