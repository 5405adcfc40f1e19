// Copies of a screen, its programs and its regions, value by value: every
// text is kept exactly as it is (the project file drops the characters XML
// cannot carry). Qt's implicitly shared texts and buffers may be copied to
// another thread: the first write on either side detaches it, so the copy
// may be used there while the original is edited.
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

std::unique_ptr<NkqRegion> NkqRegion::CopyFor(NkqProgram* owner) const
{
    auto r = std::make_unique<NkqRegion>(owner, Type);
    r->RegionX = RegionX;
    r->RegionY = RegionY;
    r->RegionW = RegionW;
    r->RegionH = RegionH;
    r->content = content;
    r->data = data;
    r->items = items;
    r->attributes = attributes;
    r->itemIndex = itemIndex;
    r->name = name;
    r->DispEffect = DispEffect;
    r->DispSpeed = DispSpeed;
    r->ClearEffect = ClearEffect;
    r->ClearSpeed = ClearSpeed;
    r->DwellTime = DwellTime;
    r->VAlign = VAlign;
    return r;
}

std::unique_ptr<NkqProgram> NkqProgram::CopyFor(NkqFile* owner) const
{
    auto p = std::make_unique<NkqProgram>(owner);
    p->regions.reserve(regions.size());
    for (const auto& region : regions)
        p->regions.push_back(region->CopyFor(p.get()));
    p->magicBorder = magicBorder;
    p->borderData = borderData;
    p->name = name;
    p->playMode = playMode;
    p->fixedTime = fixedTime;
    p->playWeek = playWeek;
    p->useSpecifiedTime = useSpecifiedTime;
    p->timeStart = timeStart;
    p->timeEnd = timeEnd;
    p->BorderMode = BorderMode;
    p->BorderWidth = BorderWidth;
    p->classic_effect = classic_effect;
    p->classic_color = classic_color;
    p->classic_speed = classic_speed;
    p->classic_direction = classic_direction;
    p->magic_mode = magic_mode;
    p->magic_length = magic_length;
    p->magic_purity_id = magic_purity_id;
    p->magic_purity_color = magic_purity_color;
    p->magic_motley_id = magic_motley_id;
    p->magic_effect = magic_effect;
    p->magic_speed = magic_speed;
    return p;
}

std::unique_ptr<NkqFile> NkqFile::Copy() const
{
    auto f = std::make_unique<NkqFile>();
    f->path = path;
    f->programs.reserve(programs.size());
    for (const auto& program : programs)
        f->programs.push_back(program->CopyFor(f.get()));
    f->type = type;
    f->preview = preview;
    f->width = width;
    f->height = height;
    f->imageId = imageId;
    f->dir = dir;
    f->fileName = fileName;
    f->ethernet = ethernet;
    f->use138 = use138;
    f->color = color;
    f->dataPola = dataPola;
    f->dataMirror = dataMirror;
    f->OEPola = OEPola;
    f->useTiming = useTiming;
    f->lumiUse0 = lumiUse0;
    f->lumiUse1 = lumiUse1;
    f->lumiUse2 = lumiUse2;
    f->scanMode = scanMode;
    f->startTime = startTime;
    f->stopTime = stopTime;
    f->lumiTime0 = lumiTime0;
    f->lumiTime1 = lumiTime1;
    f->lumiTime2 = lumiTime2;
    f->lumiMode = lumiMode;
    f->lumiDef = lumiDef;
    f->lumiValue0 = lumiValue0;
    f->lumiValue1 = lumiValue1;
    f->lumiValue2 = lumiValue2;
    f->ghosting = ghosting;
    f->frequency = frequency;
    f->optimize = optimize;
    f->btnSetting = btnSetting;
    f->clkdelay = clkdelay;
    f->strdelay = strdelay;
    return f;
}
