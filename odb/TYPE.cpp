// Types: the type tree, the extent chain that keeps every subtree together,
// the name iterators, properties and their inheritance, instances, indexes
// and object deletion.
#include "odb/TYPE.hpp"

#include <cstring>
#include <vector>

#include "odb/DATABASE.hpp"

namespace {

void copy_name(char* dst, const char* src)
{
    std::strncpy(dst, src, type::NAMELEN);
    dst[type::NAMELEN] = '\0';
}

}  // namespace

type::type()
{
    oid_ = 0;
    type_ = this;
    copy_name(name_, "Usertypes");
    ownnode_.ptype = this;
    extentnode_ = extenttail_ = &ownnode_;
}

type::type(const char* name, type* super, database* db)
{
    oid_ = db->generate_oid();
    belongsto_ = db;
    type_ = this;
    copy_name(name_, name);
    tablesize_ = db->get_tablesize();
    extent_ = db->new_table(tablesize_);
    supertype_ = makenewtypestp(nullptr, super);
    ownnode_.ptype = this;
    extentnode_ = extenttail_ = &ownnode_;
    super->addsubtype(this, extentnode_);

    // Everything the supertype has is inherited.
    if (super->getprops())
        putprop(super->getprops()->copy_prop(db));
    firstinherited_ = properties_;

    // Indexes of the supertype start out here too, empty. The identifier
    // needs none: the extent answers for it.
    for (property_value* p = properties_; p; p = p->nextproperty())
        if (std::strcmp(p->getname(), "OID") != 0 && super->getindexnamed(p->getname()))
            build_index(p->getname());
}

type::type(const char* name, database* db)
{
    type* root = db->get_usertypes();
    oid_ = db->generate_oid();
    belongsto_ = db;
    type_ = this;
    copy_name(name_, name);
    tablesize_ = db->get_tablesize();
    extent_ = db->new_table(tablesize_);
    supertype_ = makenewtypestp(nullptr, root);
    ownnode_.ptype = this;
    extentnode_ = extenttail_ = &ownnode_;
    root->addsubtype(this, extentnode_);
}

typestp* type::makenewtypestp(typestp* next, type* t)
{
    typestp* n = belongsto_->make<typestp>();
    n->ptype = t;
    n->next = next;
    return n;
}

int type::set_belongsto(database* db)
{
    belongsto_ = db;
    return 1;
}

type* type::gettypenamed(const char* name)
{
    if (std::strncmp(name, name_, NAMELEN + 1) == 0)
        return this;
    for (typestp* s = subtypes_; s; s = s->next)
        if (type* t = s->ptype->gettypenamed(name))
            return t;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tree and extent chain

int type::addsubtype(type* child, typestp* childnode)
{
    subtypes_ = makenewtypestp(subtypes_, child);
    return readdsubtype(childnode);
}

int type::extend_extent(typestp* n)
{
    typestp* p = extentnode_;
    while (p && p != extenttail_ && p != n)
        p = p->next;
    if (!p)
        return 0;
    if (p == n)
        return 1;  // n lies inside this range already
    extenttail_ = n;
    if (supertype_)
        supertype_->ptype->extend_extent(n);
    return 1;
}

int type::readdsubtype(typestp* n)
{
    n->next = extenttail_->next;
    extenttail_->next = n;
    extenttail_ = n;
    if (supertype_)
        supertype_->ptype->extend_extent(n);
    return 1;
}

void type::rebuild_extentlist()
{
    extenttail_ = extentnode_;
    extentnode_->next = nullptr;
    if (supertype_)
        supertype_->ptype->readdsubtype(extentnode_);
    for (typestp* s = subtypes_; s; s = s->next)
        s->ptype->rebuild_extentlist();
}

void type::remove_subtype(type* t)
{
    // The node keeps its next link, so a cursor standing on it can go on.
    typestp* prev = nullptr;
    for (typestp* s = subtypes_; s; prev = s, s = s->next) {
        if (s->ptype != t)
            continue;
        if (prev)
            prev->next = s->next;
        else
            subtypes_ = s->next;
        return;
    }
}

void type::delete_type()
{
    if (!supertype_ || is_discarded())
        return;  // the root stays; a deleted type is gone already
    // Each deletion unlinks its node from this list: fetch the next first.
    for (typestp* s = subtypes_; s;) {
        typestp* next = s->next;
        s->ptype->delete_type();
        s = next;
    }
    for (indextp* i = indexes_; i; i = i->next)
        i->tbl->drop_index();
    extent_->drop_table();
    properties_ = nullptr;
    firstinherited_ = nullptr;
    // Out of the chain: a stream still standing on this node stops here.
    ownnode_.next = nullptr;
    extenttail_ = extentnode_;
    supertype_->ptype->remove_subtype(this);
    belongsto_->get_usertypes()->rebuild_extentlist();
    allcursor_ = nullptr;
    allended_ = true;
    subcursor_ = nullptr;
    propcursor_ = nullptr;
    discard();
}

// ---------------------------------------------------------------------------
// Name iterators

const char* type::getallsubtypes()
{
    allcursor_ = extentnode_;
    allended_ = false;
    return getnextsubtype();
}

const char* type::getnextsubtype()
{
    if (allended_ || !allcursor_)
        return nullptr;
    typestp* n = allcursor_;
    if (n == extenttail_ || !n->next)
        allended_ = true;
    else
        allcursor_ = n->next;
    return n->ptype->getname();
}

const char* type::getsubtypes()
{
    subcursor_ = subtypes_;
    return getsubtype();
}

const char* type::getsubtype()
{
    if (!subcursor_)
        return nullptr;
    typestp* n = subcursor_;
    subcursor_ = n->next;
    return n->ptype->getname();
}

const char* type::getfirstprop()
{
    propcursor_ = properties_;
    return getnextprop();
}

const char* type::getnextprop()
{
    if (!propcursor_)
        return nullptr;
    property_value* p = propcursor_;
    propcursor_ = p->nextproperty();
    return p->getname();
}

// ---------------------------------------------------------------------------
// Properties and instances

type* type::add_property(int datatype, const char* name)
{
    property_value* p = putprop(belongsto_->make<property_value>(datatype, name, belongsto_));
    const char* n = p->getname();
    for (typestp* s = subtypes_; s; s = s->next)
        s->ptype->add_inheritedproperty(datatype, n);
    // Only cells change on the way: the tables the walk reads stay as they are.
    query_stream all;
    all.begin(this);
    while (object* o = all.get())
        o->add_newproperty(datatype, n);
    return this;
}

type* type::add_inheritedproperty(int datatype, const char* name)
{
    property_value* p = belongsto_->make<property_value>(datatype, name, belongsto_);
    // In front of the inherited part: behind the last own cell.
    property_value* prev = nullptr;
    property_value* q = properties_;
    while (q && q != firstinherited_) {
        prev = q;
        q = q->nextproperty();
    }
    p->changenextto(q);  // q is the old mark, or null at the end of the list
    if (prev)
        prev->changenextto(p);
    else
        properties_ = p;
    firstinherited_ = p;
    const char* n = p->getname();
    for (typestp* s = subtypes_; s; s = s->next)
        s->ptype->add_inheritedproperty(datatype, n);
    return this;
}

object* type::create_instance()
{
    if (!extent_)
        return nullptr;
    object* o = belongsto_->make<object>(this, belongsto_);
    if (properties_)
        o->putprop(properties_->copy_prop(belongsto_));
    o->set_cell(o->cellnamed(belongsto_->oidname()), o->oid());
    extent_->put(o);
    return o;
}

property_value* type::get_noninherited_propertynamed(const char* name)
{
    const char* n = belongsto_->getstring(name);
    property_value* first = nullptr;
    for (property_value* p = properties_; p; p = p->nextproperty()) {
        if (p == firstinherited_)
            break;
        if (p->getname() == n) {
            first = p;
            break;
        }
    }
    for (property_value* p = firstinherited_; p; p = p->nextproperty())
        if (p->getname() == n)
            return nullptr;
    return first;
}

void type::delete_inherited_props(const char* name)
{
    const char* n = belongsto_->getstring(name);
    property_value* prev = nullptr;
    for (property_value* p = properties_; p; prev = p, p = p->nextproperty()) {
        if (p->getname() != n)
            continue;
        if (prev)
            prev->changenextto(p->nextproperty());
        else
            properties_ = p->nextproperty();
        if (p == firstinherited_)
            firstinherited_ = p->nextproperty();
        break;
    }
    for (typestp* s = subtypes_; s; s = s->next)
        s->ptype->delete_inherited_props(n);
}

// ---------------------------------------------------------------------------
// Indexes

table* type::getindexnamed(const char* name)
{
    if (std::strcmp(name, "OID") == 0)
        return extent_;
    for (indextp* i = indexes_; i; i = i->next)
        if (std::strcmp(i->name, name) == 0)
            return i->tbl;
    return nullptr;
}

indextp* type::makenewindex(const char* name)
{
    indextp* i = belongsto_->make<indextp>();
    copy_name(i->name, name);
    i->tbl = belongsto_->new_table(tablesize_);
    i->next = indexes_;
    indexes_ = i;
    return i;
}

indextp* type::populateindex(const char* name, indextp* idx)
{
    if (!extent_)
        return idx;
    const char* n = belongsto_->getstring(name);
    query_stream scan;
    for (object* o = extent_->get(&scan); o; o = extent_->getnext(&scan))
        if (o->getpropertynamed(n))  // an instance without the cell stays out
            idx->tbl->put(o, n);
    return idx;
}

int type::build_index(const char* name)
{
    // A type without an extent (the root) has nothing to build an index from.
    if (!extent_)
        return 0;
    const char* n = belongsto_->getstring(name);
    if (!getpropertynamed(n) || getindexnamed(n))
        return 0;
    populateindex(n, makenewindex(n));
    for (typestp* s = subtypes_; s; s = s->next)
        s->ptype->build_index(n);
    return 1;
}

int type::insertintoallindex(object* o)
{
    for (indextp* i = indexes_; i; i = i->next)
        if (o->getpropertynamed(i->name))
            i->tbl->put(o, i->name);
    return 1;
}

int type::drop_index(const char* name)
{
    const char* n = belongsto_->getstring(name);
    if (table* t = getindexnamed(n)) {
        indextp* prev = nullptr;
        for (indextp* i = indexes_; i; prev = i, i = i->next) {
            if (i->tbl != t)
                continue;
            if (prev)
                prev->next = i->next;
            else
                indexes_ = i->next;
            t->drop_index();
            break;
        }
    }
    for (typestp* s = subtypes_; s; s = s->next)
        s->ptype->drop_index(n);
    return 1;
}

// ---------------------------------------------------------------------------
// Object deletion

int type::deleteobject(object* o)
{
    // Only an instance found in the extent is taken out and discarded;
    // anything else (a type, an object of elsewhere) is left untouched.
    if (!extent_ || !extent_->remove(o))
        return 0;
    for (indextp* i = indexes_; i; i = i->next)
        i->tbl->remove(o);
    belongsto_->get_usertypes()->remove_all_references_to(o);
    o->discard();
    return 1;
}

int type::remove_all_references_to(object* o)
{
    std::vector<object*> found;
    for (property_value* p = properties_; p; p = p->nextproperty()) {
        int kind = p->gettype();
        if (kind != ODB_OBJECT && kind != ODB_SET)
            continue;
        const char* n = p->getname();
        if (get_noninherited_propertynamed(n) != p)
            continue;  // inherited: its owner handles it over the whole subtree
        // Clearing a reference re-files the object in the index this walk may
        // be reading, so collect the objects first and change them afterwards.
        found.clear();
        query_stream refs;
        if (kind == ODB_OBJECT) {
            refs.begin(this, n, o);
            while (object* x = refs.get())
                found.push_back(x);
        } else {
            // An index on a set property files an object by its whole set,
            // never by one element, so its bucket for o need not hold the
            // sets that contain o: every extent is read and each set asked.
            refs.begin(this);
            while (object* x = refs.get()) {
                property_value* c = odb_cell_of(x, n);
                if (c && c->getsetval() && c->getsetval()->member(o) == 1)
                    found.push_back(x);
            }
        }
        for (object* x : found) {
            if (kind == ODB_OBJECT) {
                x->setproperty_value(n, static_cast<object*>(nullptr));
            } else if (property_value* c = x->getpropertynamed(n)) {
                if (collection* s = c->getsetval())
                    s->null_reference_to(o);
            }
        }
    }
    for (typestp* s = subtypes_; s; s = s->next)
        s->ptype->remove_all_references_to(o);
    return 1;
}
