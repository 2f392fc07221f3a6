#pragma once

namespace vell::test {

// Stands in for a full disk for the life of this object: every write of this process that would grow a file
// fails with EFBIG, as one on a full file system fails with ENOSPC, whoever runs the test (a limit on file size,
// unlike a permission, binds root too). Everything else of the file system keeps working: folders are made,
// listed and renamed into, files are opened and read. Puts back the limit and the signal's handling it found.
class FullDiskStandIn {
public:
    // With `roomPerFile`, a write fails only once it would make a file larger than that many bytes.
    explicit FullDiskStandIn(unsigned long long roomPerFile = 0);
    ~FullDiskStandIn();
    FullDiskStandIn(const FullDiskStandIn&) = delete;
    FullDiskStandIn& operator=(const FullDiskStandIn&) = delete;

private:
    unsigned long long previousLimit_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace vell::test
