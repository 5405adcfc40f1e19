// A program the block writer refuses is explained, not previewed.
#include "tests/support/EventLoopWait.h"
#include "tests/mainwin/MainFixture.h"

#include "document/ImageError.h"

TEST_F(MainFixture, PreviewOfAProgramTheWriterRefusesShowsWhy)
{
    CopyLanguages();
    // Nine regions side by side: more than one program block can hold. No
    // controller model allows that many, but a file can hold them.
    NkqFile doc;
    doc.type = 11;
    NkqProgram* program = doc.AddProgram();
    for (std::uint32_t i = 0; i < 9; ++i) {
        program->regions.push_back(std::make_unique<NkqRegion>(program, RegionCountDown));
        NkqRegion* r = program->regions.back().get();
        r->SetRegionX(i * 12);
        r->SetRegionY(0);
        r->SetRegionW(12);
        r->SetRegionH(16);
    }
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("crowded.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    auto form = Make();
    int previews = 0;
    form->windows.preview = [&](NFile&, NProgram&, NStream&) { ++previews; };
    form->Control().OpenFile(path);
    form->Control().SelectProgram(0, 0);
    form->preveiwBtnClick();
    EXPECT_TRUE(testsupport::RunUntil([&] { return previews > 0 || !form->balloons.isEmpty(); }));
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(form->balloons, QStringList({ImageErrorText(ImageError::TooManyRegions, &form->Language())}));
}
