// Compiled by the build checks with QV_PROBE_TEXT set to a UTF-8 literal: it compiles exactly
// when the literal is well-formed UTF-8 that GBK can hold.
#include "text/gbk_literal.h"

constexpr std::string_view kProbe = qv::text::gbk<QV_PROBE_TEXT>;
static_assert(kProbe.data()[kProbe.size()] == '\0');

int main() {
    return kProbe.empty() ? 1 : 0;
}
