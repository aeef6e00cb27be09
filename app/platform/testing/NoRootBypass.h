// Lets a test running as root meet permission checks as an ordinary user
// would: for the life of the object the calling thread's effective
// capabilities lose DAC override, read-search and the owner override, so a
// folder with mode 000 cannot be read and another user's file cannot have
// its mode changed. Without root it changes nothing.
#pragma once

class NoRootBypass {
public:
    NoRootBypass();
    ~NoRootBypass();
    NoRootBypass(const NoRootBypass &) = delete;
    NoRootBypass &operator=(const NoRootBypass &) = delete;

    // False when the capabilities could not be dropped.
    bool active() const { return m_ok; }

private:
    unsigned m_saved[2] = {0, 0};
    bool m_changed = false;
    bool m_ok = false;
};
