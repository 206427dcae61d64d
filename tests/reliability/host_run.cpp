/*
 * Flattens the scripted platform's record of shown message boxes into plain text for string
 * comparison.
 */
#include "tests/reliability/host_run.h"

namespace reliability {

std::string BoxesShown() {
    std::string lines;
    for (const scripted::MessageBoxShown& box : scripted::Recorded().boxes) {
        lines += box.caption + "|" + box.text + "|" + std::to_string(box.type) + "\n";
    }
    return lines;
}

}  // namespace reliability
