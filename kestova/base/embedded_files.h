// Files built into the programs for preparing a working folder: the schema of
// the empty database, the sample settings and the shipped draw history
// (generated from resources/ by resources/embedded_files.cmake).
#pragma once

#include <string_view>

namespace kestova {

// The bytes of a built-in file, or an empty view when there is none by that
// name. Names: "schema.sql", "Kestova.ini", "draws/<table>.txt".
std::string_view EmbeddedFile(std::string_view name);

}  // namespace kestova
