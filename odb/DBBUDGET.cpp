/*
 * Adds up, by load_budget's own charges, what the reader will spend reading back each type and
 * object record. type_record keeps each type's cells, indexes and depth in type_costs_, and
 * records reads those entries when it costs objects, so every type record must be counted first.
 */
#include "odb/DBBUDGET.hpp"

#include <algorithm>

#include "odb/DATABASE.hpp"
#include "odb/DBFORMAT.hpp"

void load_estimate::type_record(type* t, long long own, long long written)
{
    using B = load_budget;
    type_cost c;
    type* s = t->getsupertype();
    if (!s) {
        // The root: each own property is looked up along the root's list and
        // added to it, while no other type exists yet.
        c.cells = dbfile::chain_length(t->getprops());
        cost_.charge(B::mul(own, B::property_steps(c.cells, 1) + 1), own);
    } else {
        // A supertype's record is counted before its subtypes'; a missing entry would be inserted
        // as a zero cost.
        const type_cost& sc = type_costs_[s];
        long long ts = t->getdb() ? t->getdb()->get_tablesize() : 0;
        c.depth = sc.depth + 1;
        cost_.charge(B::type_steps(types_written_, sc.cells, sc.indexes, c.depth, ts),
                     B::type_mem(sc.cells, sc.indexes, ts));
        ++types_written_;
        c.cells = sc.cells + own;
        // An index needs a cell, so the count never exceeds the cells.
        c.indexes = std::min(sc.indexes + written, c.cells);
        // A type just made has no subtypes yet.
        cost_.charge(B::mul(own, B::property_steps(c.cells, 1)), own);
        cost_.charge(B::mul(written, B::sum({B::lookup_steps(c.cells, c.indexes), B::index_build(ts, 1)})),
                     B::mul(written, B::index_build(ts, 1)));
    }
    type_costs_[t] = c;
}

void load_estimate::records::object_record(object* o, int values, long long cells)
{
    using B = load_budget;
    // Objects of one type often follow each other, so the cost found last is kept and the map is
    // searched only when the type changes.
    if (o->gettype() != last_type_) {
        last_type_ = o->gettype();
        auto it = e_->type_costs_.find(o->gettype());
        last_cost_ = it == e_->type_costs_.end() ? type_cost{} : it->second;
    }
    const type_cost& c = last_cost_;
    // The first section makes the object; the second charges one lookup for the record and one for
    // each of its cells values.
    if (values == 0)
        cost_.charge(B::instance_steps(c.cells), B::instance_mem(c.cells));
    else
        cost_.charge(B::mul(B::lookup_steps(c.cells, c.indexes), cells + 1), 0);
}
