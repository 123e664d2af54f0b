/*
 * Appends JSON lines to one output file shared by the whole process. Opening closes the previous
 * file first and empties the new one. While no file is open, writing and flushing do nothing, so
 * callers need not check first.
 */
#include "engine/app/Trace.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"

namespace Engine {
namespace {
std::FILE*& File() {
    static std::FILE* file = nullptr;
    return file;
}
}  // namespace

bool Trace::Open(const std::string& pPath, std::string* pError) {
    Close();
    File() = std::fopen(pPath.c_str(), "w");
    if (!File()) {
        if (pError) *pError = "cannot write the trace file '" + pPath + "'";
        return false;
    }
    return true;
}

void Trace::Close() {
    if (File()) std::fclose(File());
    // Reset so that a second Close does nothing and Write sees no file.
    File() = nullptr;
}

bool Trace::IsOpen() { return File() != nullptr; }

void Trace::Write(const std::string& pKind, const Fields& pFields) {
    if (!File()) return;
    nlohmann::ordered_json line;
    line["frame"] = Time::frameCount();
    // Rounded to milliseconds: 12.34567 becomes 12346 / 1000 = 12.346.
    line["t"] = std::round(Time::realtimeSinceStartup() * 1000.0) / 1000.0;
    line["kind"] = pKind;
    // Fields follow in key order, as the map sorts them. One named "frame", "t" or "kind" replaces
    // the value set above.
    for (auto& [key, value] : pFields) {
        if (std::holds_alternative<bool>(value))
            line[key] = std::get<bool>(value);
        else if (std::holds_alternative<double>(value)) {
            // Whole numbers (statuses, milliseconds, counts) read as integers.
            double number = std::get<double>(value);
            // Below 9e15 a double still holds every whole number exactly, so the cast loses
            // nothing: 200.0 is written as 200, 0.5 stays as it is. NaN and infinity fail the
            // first test, which also keeps them away from the cast, and the JSON library writes
            // them as null.
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9e15)
                line[key] = static_cast<int64_t>(number);
            else
                line[key] = number;
        }
        else if (std::holds_alternative<std::string>(value))
            line[key] = std::get<std::string>(value);
        else
            line[key] = nullptr;
    }
    // Invalid UTF-8 is replaced instead of making dump throw; without indentation the object stays
    // on one line.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fputs(text.c_str(), File());
    std::fputc('\n', File());
}

void Trace::Flush() {
    if (File()) std::fflush(File());
}

}  // namespace Engine
