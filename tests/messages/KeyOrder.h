/*
 * Feeds a JSON text through a streaming parser and returns the outermost object's member names in
 * written order. A parsed nlohmann::json cannot show that order, because its default object type
 * sorts names. Only the nesting depth decides which names are kept.
 */
#pragma once
// The member names of the top-level JSON object of a text, in the order they appear.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

inline std::vector<std::string> TopLevelKeys(const std::string& pText) {
    struct Sax : nlohmann::json_sax<nlohmann::json> {
        std::vector<std::string> keys;
        int depth = 0;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override {
            ++depth;
            return true;
        }
        bool key(string_t& k) override {
            // For {"a":{"b":1},"c":[2]} depth is 1 at a and c but 2 at b, so the result is a, c.
            // Arrays count towards depth too, so names inside [{"a":1}] are skipped.
            if (depth == 1) keys.push_back(k);
            return true;
        }
        bool end_object() override {
            --depth;
            return true;
        }
        bool start_array(std::size_t) override {
            ++depth;
            return true;
        }
        bool end_array() override {
            --depth;
            return true;
        }
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
            return false;
        }
    } sax;
    // On malformed text parsing stops without throwing, and the names read so far are returned.
    nlohmann::json::sax_parse(pText, &sax);
    return sax.keys;
}
