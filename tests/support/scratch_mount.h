// A file system mounted for one test: a small tmpfs that fills up, or a read-only view of a
// folder. Mounting needs the superuser; ok() says whether it worked, so that a test can skip.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <unistd.h>

#include <memory>

namespace tavlo::testing {

class ScratchMount {
 public:
  // A tmpfs of the given size at where.
  static std::unique_ptr<ScratchMount> Tmpfs(const QString& where, const QByteArray& size) {
    std::unique_ptr<ScratchMount> mount(new ScratchMount(where));
    const QByteArray options = "size=" + size + ",mode=0755";
    mount->mounted_ = ::geteuid() == 0 && ::mount("tmpfs", mount->target_.constData(), "tmpfs", 0,
                                                  options.constData()) == 0;
    return mount;
  }
  // The folder from, seen read-only at where.
  static std::unique_ptr<ScratchMount> ReadOnlyView(const QString& from, const QString& where) {
    std::unique_ptr<ScratchMount> mount(new ScratchMount(where));
    const QByteArray source = QFile::encodeName(from);
    if (::geteuid() != 0 ||
        ::mount(source.constData(), mount->target_.constData(), nullptr, MS_BIND, nullptr) != 0)
      return mount;
    mount->mounted_ = true;
    if (::mount(nullptr, mount->target_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                nullptr) != 0)
      mount->unmount();
    return mount;
  }

  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;
  ~ScratchMount() { unmount(); }

  bool ok() const { return mounted_; }

 private:
  explicit ScratchMount(const QString& where) : target_(QFile::encodeName(where)) {
    QDir().mkpath(where);
  }
  void unmount() {
    if (mounted_) ::umount2(target_.constData(), MNT_DETACH);
    mounted_ = false;
  }

  QByteArray target_;
  bool mounted_ = false;
};

}  // namespace tavlo::testing
