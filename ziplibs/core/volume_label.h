// The label of the file system a file lives on, for -$: the name under /dev/disk/by-label that
// leads to the device mounted there. Empty when it has none (tmpfs, network, unlabelled disks).
#pragma once

#include <string>
#include <sys/types.h>

namespace tarn {

// mountinfo and labels: where the mount table and the label links are read (other places in tests).
std::string volume_label_of(dev_t device, const std::string& mountinfo = "/proc/self/mountinfo",
                            const std::string& labels = "/dev/disk/by-label");

} // namespace tarn
