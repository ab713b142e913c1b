// Files built into kestova-cli for "setup": the schema of the empty database,
// the sample settings and the shipped draw history (resources/embedded_files.cmake).
#pragma once

#include <string_view>

namespace kestova::cli {

// The bytes of a built-in file, or an empty view when there is none by that
// name. Names: "schema.sql", "Kestova.ini", "draws/<table>.txt".
std::string_view EmbeddedFile(std::string_view name);

}  // namespace kestova::cli
