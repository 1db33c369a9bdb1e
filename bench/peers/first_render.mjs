// first_render.mjs: verovio's first render in a new process, beside
// pitchstaff's first paint in one: loads the module and the one-note grand
// staff (C#4), then times the first renderToSVG and prints {"ns": N}.
//   node first_render.mjs
import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit } from 'verovio/esm';
import { sharps_mei } from './four_staves.mjs';

const toolkit = new VerovioToolkit(await createVerovioModule());
toolkit.setOptions({ adjustPageHeight: true, scale: 40, footer: 'none', header: 'none' });
if (!toolkit.loadData(sharps_mei([61]))) throw new Error('verovio could not load the grand staff');
const start = process.hrtime.bigint();
const svg = toolkit.renderToSVG(1);
const ns = Number(process.hrtime.bigint() - start);
if (!svg.includes('<svg')) throw new Error('verovio could not render the grand staff');
process.stdout.write(JSON.stringify({ ns }) + '\n');
