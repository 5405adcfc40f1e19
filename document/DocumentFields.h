// The field tables of the screen, its Ethernet record, the program and the
// region (see FieldTable.h). Each table lists its class's simple settings in
// the order the project file writes them; beside each table, in its .cpp,
// is the list of the members that are handled by hand instead.
#pragma once

#include "FieldTable.h"

class NkqFile;
class NkqProgram;
class NkqRegion;
struct NETHERNETTYPE;

namespace fields {

Table<NkqFile> ScreenFields();        // the `screen` element
Table<NETHERNETTYPE> EthernetFields(); // the `ethernet` element
Table<NkqProgram> ProgramFields();     // the `program` element
Table<NkqRegion> RegionFields();       // the `region` element

} // namespace fields
