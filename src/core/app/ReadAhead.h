#pragma once
// The data tables read on a worker while the window and the login scene come up: GConfig::_init() there.
// The first use of GConfig on any other thread waits until it is done; faults are logged as by _init.
namespace korvane {

void readDataTablesAhead();

}  // namespace korvane
