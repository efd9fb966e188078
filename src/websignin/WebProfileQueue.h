#pragma once

#include <functional>

class QObject;
class QProcess;

// The web sign-in helpers share one web profile on disk, which the web engine must never open twice at
// once: a helper starts only after every earlier one has exited, including one that is still writing
// the website's data after its sign-in ended.
namespace WebProfileQueue {

// Calls start now when no helper runs, else once the running ones have exited; not at all once context
// is gone. start must either hold() a new helper or do nothing.
void whenFree(QObject *context, std::function<void()> start);
// The profile is the helper's until the helper object is destroyed (after its process has ended).
void hold(QProcess *helper);

} // namespace WebProfileQueue
