#include "session/ports.h"

#include "text/rules.h"

namespace qv {

void MemoryText::setText(std::string_view text) {
    text_.assign(text);
    if (onChanged) onChanged();
}

void MemoryText::append(std::string_view text) {
    text_.append(text);
    if (onChanged) onChanged();
}

void askInteger(Dialogs& dialogs, std::string_view title, std::string_view prompt,
                std::string_view initial, int32_t& value) {
    if (auto typed = dialogs.inputInteger(title, prompt, initial)) value = text::toInteger(*typed);
}

}  // namespace qv
