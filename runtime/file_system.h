#pragma once

namespace runtime {

// The operating system's file services as the output file uses them; a seam
// so that tests can inject faults. (Being written.)
class FileSystem {
public:
    virtual ~FileSystem() = default;
};

}  // namespace runtime
