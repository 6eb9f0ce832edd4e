// Makes file writes fail as a full or write-protected disk would, through the file layer's
// write seam, so tests reach every failure path without special mounts.
#pragma once

#include <climits>
#include <filesystem>
#include <map>
#include <string>

#include "platform/files.h"

namespace qv::testing {

class FailingWrites {
  public:
    // Writes number `first` (1 = the next one) up to `first + count - 1` fail with `error`;
    // with `only`, only writes to files of that name count.
    explicit FailingWrites(platform::WriteError error = platform::WriteError::DiskFull,
                           int first = 1, int count = INT_MAX, std::string only = {})
        : error_(error), first_(first), count_(count), only_(std::move(only)) {
        platform::setWriteFault([this](const std::filesystem::path& target) {
            const std::string name = target.filename().string();
            ++writesTo_[name];
            if (!only_.empty() && name != only_) return platform::WriteError::None;
            ++seen_;
            return seen_ >= first_ && seen_ - first_ < count_ ? error_ : platform::WriteError::None;
        });
    }
    ~FailingWrites() { platform::setWriteFault({}); }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    // Writes stop failing; the counts go on.
    void heal() { count_ = 0; }
    // Writes attempted to files of that name, failed ones included.
    int writesTo(const std::string& name) const {
        const auto it = writesTo_.find(name);
        return it == writesTo_.end() ? 0 : it->second;
    }

  private:
    platform::WriteError error_;
    int first_;
    int count_;
    std::string only_;
    int seen_ = 0;
    std::map<std::string, int> writesTo_;
};

}  // namespace qv::testing
