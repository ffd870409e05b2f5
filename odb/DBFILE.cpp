// The database file: writing and reading a whole database as text.
#include "odb/DBFILE.hpp"

#include "odb/DATABASE.hpp"

dbfile_writer::dbfile_writer() : std::ostream(nullptr) { rdbuf(&buf_); }

int database::save_database(const char*) { return 0; }
int database::load_database(const char*) { return -1; }
int type::savetypes(std::ostream*) { return 1; }
int type::saveobjects(std::ostream*, int) { return 1; }
int table::saveobjects(std::ostream*, int) { return 1; }
int object::saveobject(std::ostream*, int) { return 1; }
int property_value::saveprop(std::ostream*) { return 1; }
int collection::saveset(std::ostream*) { return 1; }
int collection::populatefromfile(std::istream*, int, load_table*, database*, int) { return -1; }
