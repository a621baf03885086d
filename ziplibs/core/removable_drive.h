// Whether a folder lies on a removable drive: the file system mounted over it (the longest mount
// point of the mount table that holds it) is on a disk, or a partition of a disk, that the kernel
// marks removable. The tables read are those WINTARN_MOUNTINFO and WINTARN_SYSFS name when set
// (tests point them at their own, as the explorer's drive tables do), else /proc/self/mountinfo
// and /sys.
#pragma once

#include <string>

namespace tarn {

bool on_removable_drive(const std::string& folder);

} // namespace tarn
