// A fixed point inside one file's purge, for tests that change the tree
// under a run: while a hook lives, every engine call goes to the real engine,
// and action runs once, on the engine's thread, when the file whose path ends
// with fileName has had its first block written and flushed. The walk is
// then waiting for that file, exactly as a user's run would be while a second
// program changes the tree.
#pragma once

#include <QByteArray>
#include <functional>

class EngineHook {
public:
    EngineHook(const QByteArray &fileName, std::function<void()> action);
    ~EngineHook();
    EngineHook(const EngineHook &) = delete;
    EngineHook &operator=(const EngineHook &) = delete;

    bool Fired() const;
    // False when the real engine could not be loaded (the hook then stands
    // for nothing and every call fails).
    bool Ready() const;
};
