// Copies of a screen, its programs and its regions, value by value: every
// text is kept exactly as it is (the project file drops the characters XML
// cannot carry). Qt's implicitly shared texts and buffers may be copied to
// another thread: the first write on either side detaches it, so the copy
// may be used there while the original is edited. The settings come from
// the field tables (NkqFileFields.h, NkqProgramFields.h, NkqRegionFields.h);
// what the tables leave out, listed beside each table, is copied here by
// hand.
#include "document/NkqFile.h"
#include "document/NkqFileFields.h"
#include "document/NkqProgram.h"
#include "document/NkqProgramFields.h"
#include "document/NkqRegion.h"
#include "document/NkqRegionFields.h"

std::unique_ptr<NkqRegion> NkqRegion::CopyFor(NkqProgram* owner) const
{
    auto r = std::make_unique<NkqRegion>(owner, Type);
    fields::CopyFields<fields::kRegionFields>(*this, *r);
    r->content = content;
    r->data = data;
    r->items = items;
    r->attributes = attributes;
    r->itemIndex = itemIndex;
    return r;
}

std::unique_ptr<NkqProgram> NkqProgram::CopyFor(NkqFile* owner) const
{
    auto p = std::make_unique<NkqProgram>(owner);
    p->regions.reserve(regions.size());
    for (const auto& region : regions)
        p->regions.push_back(region->CopyFor(p.get()));
    fields::CopyFields<fields::kProgramFields>(*this, *p);
    p->magicBorder = magicBorder;
    p->borderData = borderData;
    return p;
}

std::unique_ptr<NkqFile> NkqFile::Copy() const
{
    auto f = std::make_unique<NkqFile>();
    f->path = path;
    f->programs.reserve(programs.size());
    for (const auto& program : programs)
        f->programs.push_back(program->CopyFor(f.get()));
    fields::CopyFields<fields::kScreenFields>(*this, *f);
    f->imageId = imageId;
    f->dir = dir;
    f->fileName = fileName;
    f->ethernet = ethernet;
    return f;
}
