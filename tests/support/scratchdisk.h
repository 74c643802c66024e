#pragma once

// A real disk for the tests that need one: a small ext4 file system of its
// own on a loop device, backed by a sparse image on a small tmpfs. When the
// tmpfs is full, writing back any block the image has not held before
// fails, as a thin-provisioned or full disk does for a moment.
//
// Everything lives in a child process's private mount namespace: the tmpfs,
// the device nodes (made inside that tmpfs, never in the machine's /dev),
// the loop device (cleared when the child's last reference goes) and the
// mount. Nothing stays behind when the child ends, however it ends. It
// needs root and a kernel with loop devices; elsewhere the test is skipped
// with the reason.

#include <QString>

#include <functional>

namespace tallomo::test {

class ScratchDisk {
public:
    // The mounted file system's root folder.
    const QString& root() const { return root_; }

    // Fills the tmpfs under the image, so that write-back of new blocks
    // fails; empties it again.
    bool fillBacking();
    void freeBacking();
    // Unmounts and mounts again: what is read afterwards is what reached the disk.
    bool remount();
    // Makes the mount read-only, or writable again, at once.
    bool setReadOnly(bool readOnly);

private:
    friend int runOnScratchDisk(const std::function<QString(ScratchDisk&)>&, QString&);
    // In the child: builds everything under base; false with error set.
    bool setUp(const QString& base, const QString& mkfs, QString& error);

    QString backing_;
    QString device_;
    QString root_;
    int loopFd_ = -1;
};

// The status runOnScratchDisk returns when no scratch disk can be made here.
constexpr int ScratchDiskUnavailable = 77;

// Runs body in a child process on a fresh scratch disk and returns 0 when it
// returned no failure text; otherwise the status, with `message` saying what
// failed (or, for ScratchDiskUnavailable, why no disk could be made).
int runOnScratchDisk(const std::function<QString(ScratchDisk&)>& body, QString& message);

} // namespace tallomo::test
