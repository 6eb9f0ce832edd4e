#include "xls/roster_template.h"

#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "text/codec.h"
#include "xls/biff_writer.h"

namespace qv::xls {
namespace {

// splitmix64 from a fixed seed: the same numbers on every platform.
class Sequence {
public:
    uint32_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }
    uint32_t below(uint32_t n) { return next() % n; }

private:
    uint64_t state_ = 20240901;
};

constexpr std::u16string_view kSurnames =
    u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任"
    u"沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤";
constexpr std::u16string_view kDoubleSurnames[] = {u"欧阳", u"司马", u"上官", u"诸葛", u"东方", u"慕容"};
constexpr std::u16string_view kBoyChars = u"伟强磊军勇杰涛明超刚平辉鹏华飞鑫波斌宇浩凯健俊帆旭宁龙林阳建文博轩然泽晨睿航昊峰志成毅坤";
constexpr std::u16string_view kGirlChars = u"芳娜秀英敏静丽艳娟霞燕玲桂丹萍红梅琳莉雪倩婷颖慧晶佳怡欣悦雨诗梦琪媛嘉露瑶薇";

constexpr int kStudents = 200;
constexpr int kGirls = 81;

std::u16string makeName(Sequence& seq, bool girl) {
    std::u16string name;
    if (seq.below(25) == 0)
        name = kDoubleSurnames[seq.below(std::size(kDoubleSurnames))];
    else
        name = kSurnames[seq.below(uint32_t(kSurnames.size()))];
    const std::u16string_view chars = girl ? kGirlChars : kBoyChars;
    const int given = seq.below(4) == 0 ? 1 : 2;
    for (int i = 0; i < given; ++i) name += chars[seq.below(uint32_t(chars.size()))];
    return name;
}

std::vector<OutSheet> rosterSheets() {
    using text::utf16ToGbk;
    Sequence seq;
    std::vector<bool> girl(kStudents, false);
    {
        // Fisher-Yates over the students; the first 81 of the shuffled order are girls.
        std::vector<int> order(kStudents);
        for (int i = 0; i < kStudents; ++i) order[size_t(i)] = i;
        for (int i = kStudents - 1; i > 0; --i) std::swap(order[size_t(i)], order[seq.below(uint32_t(i + 1))]);
        for (int i = 0; i < kGirls; ++i) girl[size_t(order[size_t(i)])] = true;
    }
    OutSheet sheet;
    sheet.name = "Sheet1";
    std::vector<OutCell> titles;
    for (auto t : {u"学号", u"姓名", u"性别", u"指标分数一", u"指标分数二", u"指标分数三", u"总分"})
        titles.push_back(OutCell::makeText(utf16ToGbk(t)));
    sheet.rows.push_back(std::move(titles));

    const std::string boy = utf16ToGbk(u"男"), girlText = utf16ToGbk(u"女");
    std::set<std::u16string> used;
    for (int i = 0; i < kStudents; ++i) {
        std::u16string name;
        do name = makeName(seq, girl[size_t(i)]);
        while (!used.insert(name).second);
        char number[8];
        std::snprintf(number, sizeof number, "%03d", i + 1);
        std::vector<OutCell> row;
        row.push_back(OutCell::makeText(number, true));
        row.push_back(OutCell::makeText(utf16ToGbk(name)));
        row.push_back(OutCell::makeText(girl[size_t(i)] ? girlText : boy));
        const int rowIndex = i + 1;
        if (i == 0) {
            for (double score : {89.5, 90.5, 34.5}) row.push_back(OutCell::makeNumber(score));
            row.push_back(OutCell::makeSum(rowIndex, 3, rowIndex, 5, 89.5 + 90.5 + 34.5));
        } else {
            double total = 0;
            for (int k = 0; k < 3; ++k) {
                const double score = 10 + seq.below(89);
                total += score;
                row.push_back(OutCell::makeNumber(score));
            }
            row.push_back(OutCell::makeNumber(total));
        }
        sheet.rows.push_back(std::move(row));
    }
    std::vector<OutSheet> sheets{std::move(sheet), OutSheet{"Sheet2", {}}, OutSheet{"Sheet3", {}}};
    return sheets;
}

}  // namespace

const std::vector<uint8_t>& rosterTemplateImage() {
    static const std::vector<uint8_t> image = writeWorkbook(rosterSheets()).bytes;
    return image;
}

}  // namespace qv::xls
