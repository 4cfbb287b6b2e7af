// The product table.
#include "game/Products.h"

namespace Products {

// Builds the product table once, on the first call, and looks products up in it by key. Rows fill
// Product by position, so their values must follow its field order.
const std::vector<Product>& All() {
    // The two large packs grant more than their names say: 7700 and 25000 stars.
    static const std::vector<Product> products = {
        {Gold300, 6.0f, "300金币", "购买获得300金币", ProductGrant::Stars, 300},
        {Gold1500, 30.0f, "1500金币", "购买获得1500金币", ProductGrant::Stars, 1500},
        {Gold7000, 128.0f, "7000金币", "购买获得7000金币", ProductGrant::Stars, 7700},
        {Gold20000, 328.0f, "20000金币", "购买获得20000金币", ProductGrant::Stars, 25000},
        {AttributeDouble, 1.99f, "双倍属性", "购买获得一次双倍属性的buff,持续一局",
         ProductGrant::DoubleAttributes, 0},
        {Resurrection, 1.99f, "复活", "复活并继续游戏", ProductGrant::Revive, 0},
        {GoldDouble, 30.0f, "永久双倍金币", "购买获得永久游戏所得金币双倍的加成",
         ProductGrant::DoubleCoin, 0},
    };
    // The table is const and static, so pointers from Find stay valid until the program's static
    // objects are destroyed.
    return products;
}

const Product* Find(const std::string& key) {
    for (const Product& p : All())
        if (p.key == key) return &p;
    // An unknown key ends here; callers must test for null.
    return nullptr;
}

}  // namespace Products
