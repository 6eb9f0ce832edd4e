// One program at a time in a data folder. The first program holds the folder and listens; a
// second one finds the folder held, asks the first to come to the front, and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <filesystem>

#include "platform/folder_lock.h"

namespace qv::app {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const std::filesystem::path& dataFolder, QObject* parent = nullptr);

    // True when this program holds the folder, or when no lock can be had there at all.
    bool first() const { return state_ != platform::FolderLock::State::Busy; }
    // From a second program: asks the first one to come to the front; false when it could not
    // be reached.
    bool raiseFirst();

  signals:
    // A second program asked this one to come to the front.
    void raiseRequested();

  private:
    platform::FolderLock lock_;
    platform::FolderLock::State state_;
    QString name_;
    QLocalServer server_;
};

}  // namespace qv::app
