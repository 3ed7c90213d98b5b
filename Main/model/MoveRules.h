#pragma once
// The text of a request that moves documents into another folder.
#include "bus/DocumentKey.h"
#include <QString>
#include <vector>

namespace Main {
// The move request: "<root><to>T</to><from>a,b,c</from></root>".
QString MoveRequestText(int target, const std::vector<DocumentKey>& moved);
}  // namespace Main
