// Writes receipt.bin: a receipt as @point-of-sale/receipt-printer-encoder encodes it for an
// ESC/POS printer of 48 columns (Font A on 576 dots), pictures as GS v 0 raster images.
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';
import ImageData from '@canvas/image-data';
import { writeFileSync } from 'node:fs';

// A 96 x 48 logo: a frame with a filled disc and a bar, black on white.
const logo = new ImageData(96, 48);
for (let y = 0; y < 48; y++) {
    for (let x = 0; x < 96; x++) {
        const frame = x < 4 || x >= 92 || y < 4 || y >= 44;
        const disc = (x - 28) ** 2 + (y - 24) ** 2 < 14 ** 2;
        const bar = x >= 52 && x < 84 && y >= 18 && y < 30;
        const v = frame || disc || bar ? 0 : 255;
        const i = 4 * (y * 96 + x);
        logo.data[i] = logo.data[i + 1] = logo.data[i + 2] = v;
        logo.data[i + 3] = 255;
    }
}

const encoder = new ReceiptPrinterEncoder({ language: 'esc-pos', columns: 48, imageMode: 'raster' });
const bytes = encoder
    .initialize()
    .align('center')
    .image(logo, 96, 48, 'threshold')
    .newline()
    .size(2, 2).line('CORNER CAFE').size(1, 1)
    .line('12 Harbour Street')
    .align('left')
    .newline()
    .bold(true).line('Order 0042').bold(false)
    .underline(true).line('Table 7').underline(false)
    .invert(true).line(' PAID ').invert(false)
    .table(
        [
            { width: 30, marginRight: 2, align: 'left' },
            { width: 16, align: 'right' },
        ],
        [
            ['Espresso x2', '5.00'],
            ['Croissant', '3.20'],
            ['Orange juice', '4.10'],
            [(encoder) => encoder.bold(true).text('Total'), (encoder) => encoder.bold(true).text('12.30')],
        ])
    .bold(false)
    .newline()
    .align('center')
    .barcode('4901234567894', 'ean13', { height: 60, width: 2, text: 'below' })
    .newline()
    .barcode('ORDER-0042', 'code128', { height: 60, width: 2, text: 'below' })
    .newline()
    .qrcode('https://example.com/r/0042', { model: 2, size: 6, errorlevel: 'm' })
    .newline()
    .line('Thank you!')
    // Up to the cutter, which sits above the print head, before the cut.
    .newline(5)
    .cut()
    .encode();
writeFileSync('receipt.bin', bytes);
console.log(bytes.length);
