// A stylised kestrel hovering against the dusk: a dark silhouette, rim-lit from below.
#pragma once
#include "tools/mkdemo/picture.h"

// `centre` is the middle of the body; the wings span 55 pixels.
void paint_kestrel(Picture& picture, Point centre);
