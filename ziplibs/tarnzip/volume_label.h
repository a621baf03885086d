// The label of the file system a file lives on, for -$: the name under /dev/disk/by-label that
// leads to the device mounted there. Empty when it has none (tmpfs, network, unlabelled disks).
#pragma once

#include <string>
#include <sys/types.h>

namespace tarn {

std::string volume_label_of(dev_t device);

} // namespace tarn
