#pragma once

#include <sys/stat.h>

#include <string>

#include "runtime/file_system.h"

namespace host {

// Where a path for the letter leads, found without the kernel's descriptor
// aliases: the folder of its last component, held open as a path (O_PATH),
// and the component's name in it. The folder is opened with openat2's
// RESOLVE_NO_MAGICLINKS, or, where the kernel lacks openat2, by a walk of
// one component at a time; either way a folder on /proc is refused. A last
// component that is a symbolic link is followed only when it is the user's
// own or its folder's owner's, and only to the target read from the link
// that was checked.
class LetterPath {
public:
    explicit LetterPath(const std::string& path);
    ~LetterPath();
    LetterPath(const LetterPath&) = delete;
    LetterPath& operator=(const LetterPath&) = delete;

    // What stopped the search: a barrier, or the errno of the call that failed.
    bool failed() const { return failure_.failed(); }
    const runtime::Reach& failure() const { return failure_; }

    int folder() const { return folder_; }
    const std::string& name() const { return name_; }
    // Something that is no symbolic link stands under the name; `status` describes it.
    bool exists() const { return exists_; }
    const struct stat& status() const { return status_; }

private:
    // One step along the link under the name; false when it stopped the search.
    bool follow_link();
    void fail(int error, bool in_folder);

    int folder_ = -1;
    std::string name_;
    bool exists_ = false;
    struct stat status_ {};
    runtime::Reach failure_;
};

// Fewer handles are free than opening the letter's file takes.
bool too_few_handles();

}  // namespace host
