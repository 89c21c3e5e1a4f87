#pragma once
// Loads as the other record families of the data model see them; included
// by datamodel/*.cpp only.

#include "datamodel/pg.h"

namespace pg {

// Deletes every load on a node (object_type Node) or an element (Element),
// with the heads, index nodes and load cases this leaves empty, so that the
// object can be deleted without leaving a load that refers to it. True when
// the object carried loads.
bool remove_object_loads(Ptr object, DataType object_type);

}  // namespace pg
