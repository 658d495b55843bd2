#include "identifydata.h"
#include "littleendian.h"

namespace cardbay {

IdentifyData FlashIdentifyData(uint32_t size, uint32_t eraseBlock, uint16_t partitionType) {
  IdentifyData data{};
  Put16(&data[0], 1);  // regions
  Put32(&data[2], 0);  // bias address
  uint8_t* region = &data[6];
  Put16(region + 0, 0);  // physical
  Put32(region + 2, size);
  Put32(region + 6, 0);            // offset
  Put32(region + 10, eraseBlock);  // boundary size
  Put32(region + 14, 2);           // walk size: a 16-bit wide card
  Put32(region + 18, eraseBlock);
  // A made-up JEDEC id: its bytes have even parity, which no listed maker code has.
  Put16(region + 23, 0xA55A);
  region[25] = 0x01;  // erase algorithm
  region[26] = 0xFF;  // read-array command
  Put16(region + 27, partitionType);
  // Voltages in tenths of a volt, the only unit a byte can hold for them.
  region[29] = 120;       // writing power, 12.0 V
  region[30] = 50;        // read power, 5.0 V
  region[31] = 50;        // socket Vcc, 5.0 V
  Put16(region + 32, 0);  // found in the database
  Put16(region + 35, 0);  // parameters as Card Services reported them
  Put16(region + 37, 1);  // BRENNIK handles the region
  return data;
}

}  // namespace cardbay
