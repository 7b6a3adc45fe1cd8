#pragma once

#include <QString>
#include <QTemporaryFile>
#include <memory>
#include <string>

namespace impaginatore::host {

// The descriptor of a partial file's folder, closed after the file is removed: a base class is
// destroyed after the bases that follow it.
struct FolderDescriptor {
    explicit FolderDescriptor(int descriptor) : descriptor(descriptor) {}
    ~FolderDescriptor();
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;
    int descriptor;  // -1 for none
};

// The hidden partial file of a PDF job, made in the folder where the PDF goes, so that renaming
// it to the PDF's name stays on one file system. The folder is named by its bytes: when Qt cannot
// name it (a name that is not UTF-8), the file is made through the folder's descriptor as
// /proc/self/fd names it, and the descriptor stays open as long as the file object lives.
class PartialFile : private FolderDescriptor, public QTemporaryFile {
  public:
    // Creates and opens ".<stem>-XXXXXX.part" in `folder`, the stem cut so that the name fits
    // the folder's file system. Null, with the reason in `error`, when it cannot.
    static std::unique_ptr<PartialFile> Create(const std::string& folder, const QString& stem,
                                               QString& error);

    // The path by which Qt reaches the file `name` in the same folder.
    QString Beside(const QString& name) const;

  private:
    PartialFile(const QString& folderAsQt, int folderDescriptor);

    QString folder_;  // the folder as Qt names it
};

}  // namespace impaginatore::host
