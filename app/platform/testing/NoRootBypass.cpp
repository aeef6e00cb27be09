/*
 * The constructor reads the calling thread's capability sets, saves both effective words and
 * clears three bits; the destructor writes the saved words back, but only if the constructor
 * changed them. Both calls act on the current thread, so the object must end on the thread that
 * made it.
 */
#include "platform/testing/NoRootBypass.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned Bypass = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool GetCaps(__user_cap_data_struct data[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetCaps(__user_cap_data_struct data[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

NoRootBypass::NoRootBypass()
{
    __user_cap_data_struct data[2] = {};
    if (!GetCaps(data))
        return;
    m_saved[0] = data[0].effective;
    m_saved[1] = data[1].effective;
    if ((data[0].effective & Bypass) == 0) {
        m_ok = true;
        return;
    }
    // The permitted set keeps these bits, which is what lets the destructor raise them again.
    data[0].effective &= ~Bypass;
    m_ok = m_changed = SetCaps(data);
}

NoRootBypass::~NoRootBypass()
{
    if (!m_changed)
        return;
    __user_cap_data_struct data[2] = {};
    if (!GetCaps(data))
        return;
    data[0].effective = m_saved[0];
    data[1].effective = m_saved[1];
    SetCaps(data);
}
