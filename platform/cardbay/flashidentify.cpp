#include "host/littleendian.h"
#include "identifydata.h"

namespace cardbay {

IdentifyData FlashIdentifyData(uint32_t size, uint32_t eraseBlock, uint16_t partitionType) {
  IdentifyData data{};
  StoreLe16(&data[0], 1);  // regions
  StoreLe32(&data[2], 0);  // bias address
  uint8_t* region = &data[6];
  StoreLe16(region + 0, 0);  // physical
  StoreLe32(region + 2, size);
  StoreLe32(region + 6, 0);            // offset
  StoreLe32(region + 10, eraseBlock);  // boundary size
  StoreLe32(region + 14, 2);           // walk size: a 16-bit wide card
  StoreLe32(region + 18, eraseBlock);
  // A made-up JEDEC id: its bytes have even parity, which no listed maker code has.
  StoreLe16(region + 23, 0xA55A);
  region[25] = 0x01;  // erase algorithm
  region[26] = 0xFF;  // read-array command
  StoreLe16(region + 27, partitionType);
  // Voltages in tenths of a volt, the only unit a byte can hold for them.
  region[29] = 120;           // writing power, 12.0 V
  region[30] = 50;            // read power, 5.0 V
  region[31] = 50;            // socket Vcc, 5.0 V
  StoreLe16(region + 32, 0);  // found in the database
  StoreLe16(region + 35, 0);  // parameters as Card Services reported them
  StoreLe16(region + 37, 1);  // BRENNIK handles the region
  return data;
}

}  // namespace cardbay
