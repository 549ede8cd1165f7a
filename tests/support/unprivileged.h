// Permission refusals as a test sees them. Root reads a file of mode 000
// and lists a folder it may not read, so a test of a file or folder that
// cannot be read would pass as root without its refusal being reached. As
// root, the call runs with the effective user and group of "nobody", the
// folder given (and all in it) handed to that user for the call's length;
// as any other user, the call runs as it is.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace unprivileged_h {

inline constexpr uid_t kNobody = 65534;

// Gives the folder and everything in it, links themselves not followed, to
// the user and group.
inline void hand_over(const std::string &folder, uid_t user) {
    std::error_code ec;
    lchown(folder.c_str(), user, user);
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        lchown(it->path().c_str(), user, user);
}

}  // namespace unprivileged_h

// Runs the call as a user whom mode bits refuse, with the folder its own;
// false when root could not take that user's identity.
inline bool as_unprivileged(const std::string &folder, const std::function<void()> &call) {
    using namespace unprivileged_h;
    if (geteuid() != 0) {
        call();
        return true;
    }
    hand_over(folder, kNobody);
    bool ok = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
    if (ok) call();
    ok = seteuid(0) == 0 && setegid(0) == 0 && ok;
    hand_over(folder, 0);
    return ok;
}
