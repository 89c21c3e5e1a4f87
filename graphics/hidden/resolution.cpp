// The resolution and output steps INSHID calls. They are built with the
// visibility resolution; until then they draw nothing.

#include "graphics/hidden/hlhs.h"

void hlhs::HIDPRE() {}
void hlhs::HIDRES(int /*polygon*/) {}
void hlhs::HIDLNS() {}
void hlhs::HIDOLN(const LinePiece& /*piece*/) {}
void hlhs::HIDOPL(const Polygon& /*polygon*/) {}
