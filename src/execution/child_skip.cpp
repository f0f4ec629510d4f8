/*
 * Writes a skip reason as a record prefixed with its byte length, and takes such a record back off
 * the end of captured standard error. Parsing accepts a head only when its stated length runs
 * exactly to the final line feed.
 */
#include "execution/child_skip.hpp"

namespace quarv::detail {

namespace {
constexpr std::string_view record_head = "\nquarv-skip ";
}

std::string skip_record(std::string_view reason) {
    std::string record(record_head);
    record += std::to_string(reason.size());
    record += ':';
    record += reason;
    record += '\n';
    return record;
}

std::optional<std::string> take_skip_record(std::string& stderr_bytes) {
    std::string_view bytes(stderr_bytes);
    std::size_t head = bytes.rfind(record_head);
    // A reason may itself contain the head, so try each occurrence from the last one back.
    while (head != std::string_view::npos) {
        std::size_t pos = head + record_head.size();
        std::size_t length = 0;
        std::size_t digits = 0;
        // At most twelve digits are read, so length cannot overflow.
        while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && digits < 12) {
            length = length * 10 + static_cast<std::size_t>(bytes[pos] - '0');
            ++pos;
            ++digits;
        }
        // For reason "ab" the record is "\nquarv-skip 2:ab\n": after the colon exactly length + 1
        // bytes remain, the reason and the final line feed.
        if (digits != 0 && pos < bytes.size() && bytes[pos] == ':' && bytes.size() - pos - 1 == length + 1 &&
            bytes.back() == '\n') {
            std::string reason(bytes.substr(pos + 1, length));
            stderr_bytes.erase(head);
            return reason;
        }
        // At offset zero there is nothing earlier, and head - 1 would wrap around.
        if (head == 0) break;
        head = bytes.rfind(record_head, head - 1);
    }
    return std::nullopt;
}

}  // namespace quarv::detail
