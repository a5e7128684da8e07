#include "win32_launch_threads.h"

#include <objbase.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace planora::ui {

namespace {

struct Job {
  long long id = 0;
  std::string file;
  std::string parameters;
};

// COM for the shell on this thread, for as long as the object lives.
class ComForShell {
 public:
  ComForShell() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ComForShell(const ComForShell&) = delete;
  ComForShell& operator=(const ComForShell&) = delete;
  ~ComForShell() {
    if (initialised_) CoUninitialize();
  }

 private:
  bool initialised_;
};

}  // namespace

struct Win32LaunchThreads::Shared {
  HWND window = nullptr;
  UINT doneMessage = 0;
  LaunchFunction launch;

  std::mutex mutex;
  std::condition_variable viewerWork;
  std::deque<Job> viewerQueue;
  bool viewerThread = false;
  bool closed = false;
  std::vector<std::pair<long long, LaunchResult>> finished;

  // Runs one launch on the calling thread and hands its result over.
  void Run(const Job& job) {
    LaunchResult result;
    try {
      result = launch(job.file, job.parameters);
    } catch (const std::exception& error) {
      result = LaunchResult{false, error.what()};
    }
    const std::lock_guard lock(mutex);
    if (closed) return;
    finished.emplace_back(job.id, std::move(result));
    PostMessageA(window, doneMessage, 0, 0);
  }

  void ServeViewerQueue() {
    const ComForShell com;
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        viewerWork.wait(lock, [this] { return closed || !viewerQueue.empty(); });
        if (closed) return;
        job = std::move(viewerQueue.front());
        viewerQueue.pop_front();
      }
      Run(job);
    }
  }
};

Win32LaunchThreads::Win32LaunchThreads(HWND window, UINT doneMessage, LaunchFunction launch)
    : shared_(std::make_shared<Shared>()) {
  shared_->window = window;
  shared_->doneMessage = doneMessage;
  shared_->launch = std::move(launch);
}

Win32LaunchThreads::~Win32LaunchThreads() { Close(); }

void Win32LaunchThreads::Start(long long id, LaunchQueue queue, const std::string& file,
                               const std::string& parameters) {
  Job job{id, file, parameters};
  try {
    if (queue == LaunchQueue::Own) {
      // The thread keeps what it needs alive: it may outlive this object.
      std::thread([shared = shared_, job = std::move(job)] {
        const ComForShell com;
        shared->Run(job);
      }).detach();
      return;
    }
    const std::lock_guard lock(shared_->mutex);
    if (shared_->closed) return;
    shared_->viewerQueue.push_back(std::move(job));
    if (!shared_->viewerThread) {
      std::thread([shared = shared_] { shared->ServeViewerQueue(); }).detach();
      shared_->viewerThread = true;
    }
    shared_->viewerWork.notify_one();
  } catch (const std::system_error& error) {
    throw std::runtime_error(std::string("Cannot start a thread for ") + file + ": " + error.what());
  }
}

std::vector<std::pair<long long, LaunchResult>> Win32LaunchThreads::TakeFinished() {
  const std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->finished, {});
}

void Win32LaunchThreads::Close() {
  const std::lock_guard lock(shared_->mutex);
  shared_->closed = true;
  shared_->viewerQueue.clear();
  shared_->viewerWork.notify_all();
}

}  // namespace planora::ui
