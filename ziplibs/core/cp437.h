// Code page 437, the character set of names stored without the UTF-8 flag by DOS-era tools.
#pragma once

#include <string>
#include <string_view>

namespace tarn {

std::string cp437_to_utf8(std::string_view bytes);

} // namespace tarn
