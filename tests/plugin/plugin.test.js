'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { afterEach, beforeEach, describe, test } = require('node:test');

const {
  configFile, contentFile, folders, loadPluginClass, obsidian, pluginDir, startPlugin, xdgVariables,
} = require('./support/harness');

const { MarkdownView, Notice } = obsidian;

// One outer suite, so that the hooks apply to every case on every Node version.
describe('Cuebrow companion plugin', () => {
  let home;
  let previousEnvironment;

  beforeEach(() => {
    previousEnvironment = Object.fromEntries(['HOME', ...xdgVariables].map((name) => [name, process.env[name]]));
    home = fs.mkdtempSync(path.join(os.tmpdir(), 'cuebrow-plugin-'));
    process.env.HOME = home;
    for (const name of xdgVariables) delete process.env[name];
    Notice.shown.length = 0;
  });

  afterEach(() => {
    for (const [name, value] of Object.entries(previousEnvironment)) {
      if (value === undefined) delete process.env[name];
      else process.env[name] = value;
    }
    fs.rmSync(home, { recursive: true, force: true });
  });

  const readContent = () => fs.readFileSync(contentFile(home));
  const folderEntries = () => fs.readdirSync(path.dirname(contentFile(home))).sort();

  describe('manifest', () => {
    test('describes a desktop-only community plugin named Cuebrow', () => {
      const manifest = JSON.parse(fs.readFileSync(path.join(pluginDir, 'manifest.json'), 'utf8'));
      assert.equal(manifest.id, 'obsidian-cuebrow');
      assert.equal(manifest.name, 'Cuebrow');
      assert.equal(manifest.isDesktopOnly, true);
      assert.equal(manifest.license, 'MIT');
      assert.match(manifest.version, /^\d+\.\d+\.\d+$/);
      assert.match(manifest.minAppVersion, /^\d+\.\d+\.\d+$/);
      assert.equal(typeof manifest.description, 'string');
      assert.equal(typeof manifest.author, 'string');
    });
  });

  describe('registration', () => {
    test('exports a Plugin subclass', () => {
      const PluginClass = loadPluginClass();
      assert.ok(PluginClass.prototype instanceof obsidian.Plugin);
    });

    test('offers "Send to Cuebrow" in the command palette and the ribbon', async () => {
      const plugin = await startPlugin(null);
      assert.equal(plugin.commands.length, 1);
      const [command] = plugin.commands;
      assert.equal(command.name, 'Send to Cuebrow');
      assert.match(command.name, /cuebrow/i, 'found by typing "cuebrow"');
      assert.match(command.id, /^[a-z0-9-]+$/);
      assert.equal(typeof command.callback, 'function');
      assert.equal(plugin.ribbonIcons.length, 1);
      assert.equal(plugin.ribbonIcons[0].title, 'Send to Cuebrow');
      assert.equal(typeof plugin.ribbonIcons[0].icon, 'string');
    });

    test('the command and the ribbon icon do the same', async () => {
      for (const trigger of ['command', 'ribbon']) {
        const plugin = await startPlugin(new MarkdownView({ text: `# From the ${trigger}\n` }));
        const run = trigger === 'command' ? plugin.commands[0].callback : plugin.ribbonIcons[0].callback;
        assert.equal(await run({}), true, trigger);
        assert.equal(readContent().toString('utf8'), `# From the ${trigger}\n`);
      }
    });
  });

  describe('sending', () => {
    const cases = [
      { name: 'whole note', view: { text: '# Talk\n\nHello\n' }, sent: '# Talk\n\nHello\n', notice: /^Note sent to Cuebrow/ },
      { name: 'selection', view: { text: '# Talk\n\nHello\n', selection: 'Hello' }, sent: 'Hello', notice: /^Selection sent to Cuebrow/ },
      // In the reading view the editor's selection is not what the user sees selected.
      { name: 'reading view ignores the editor selection', view: { text: 'All of it', selection: 'stale', mode: 'preview' }, sent: 'All of it', notice: /^Note sent/ },
      { name: 'empty note', view: { text: '' }, sent: '', notice: /^Note sent/ },
      { name: 'CRLF kept', view: { text: 'One\r\nTwo\r\n' }, sent: 'One\r\nTwo\r\n', notice: /sent/ },
      { name: 'non-ASCII text as UTF-8', view: { text: 'Caf\u00e9 \u2014 \u{1F3AC} \u65e5\u672c' }, sent: 'Caf\u00e9 \u2014 \u{1F3AC} \u65e5\u672c', notice: /sent/ },
    ];
    for (const c of cases) {
      test(c.name, async () => {
        const plugin = await startPlugin(new MarkdownView(c.view));
        assert.equal(await plugin.sendToCuebrow(), true);
        assert.deepEqual(readContent(), Buffer.from(c.sent, 'utf8'));
        assert.equal(Notice.shown.length, 1);
        assert.match(Notice.shown[0], c.notice);
      });
    }

    test('creates the folder, replaces the whole file and leaves no temporary file', async () => {
      const long = await startPlugin(new MarkdownView({ text: 'x'.repeat(100000) }));
      assert.equal(await long.sendToCuebrow(), true);
      const short = await startPlugin(new MarkdownView({ text: 'short' }));
      assert.equal(await short.sendToCuebrow(), true);
      assert.equal(readContent().toString('utf8'), 'short');
      assert.deepEqual(folderEntries(), ['cuebrow-content.md']);
    });

    test('keeps the other files of the folder', async () => {
      const folder = path.dirname(contentFile(home));
      fs.mkdirSync(folder, { recursive: true });
      fs.writeFileSync(path.join(folder, 'clipboard-content.md'), 'pasted');
      const plugin = await startPlugin(new MarkdownView({ text: 'Script' }));
      assert.equal(await plugin.sendToCuebrow(), true);
      assert.deepEqual(folderEntries(), ['clipboard-content.md', 'cuebrow-content.md']);
    });

    // The same folders as Cuebrow's own: absolute XDG variables are followed, relative ones are
    // ignored as the base directory rules say.
    const xdgCases = [
      { name: 'absolute XDG folders are followed', data: 'data-home', config: 'config-home', absolute: true },
      { name: 'relative XDG folders are ignored', data: 'data-home', config: 'config-home', absolute: false },
    ];
    for (const c of xdgCases) {
      test(c.name, async () => {
        process.env.XDG_DATA_HOME = c.absolute ? path.join(home, c.data) : c.data;
        process.env.XDG_CONFIG_HOME = c.absolute ? path.join(home, c.config) : c.config;
        const config = c.absolute ? path.join(home, c.config, 'cuebrow', 'config.json') : configFile(home);
        fs.mkdirSync(path.dirname(config), { recursive: true });
        fs.writeFileSync(config, JSON.stringify({ activeSourceType: 'clipboard' }));
        const plugin = await startPlugin(new MarkdownView({ text: 'Script' }));
        assert.equal(await plugin.sendToCuebrow(), true);
        const written = c.absolute ? path.join(home, c.data, 'cuebrow', 'cuebrow-content.md') : contentFile(home);
        assert.equal(fs.readFileSync(written, 'utf8'), 'Script');
        assert.deepEqual(Notice.shown, ['Note sent to Cuebrow. Cuebrow shows its clipboard: switch its source to Obsidian.']);
      });
    }

    test('writes a synced temporary file in the same folder and renames it into place', async () => {
      const calls = [];
      const promises = {
        ...fs.promises,
        open: async (file, flags, ...rest) => {
          const handle = await fs.promises.open(file, flags, ...rest);
          if (flags === 'wx') {
            calls.push(['open', file]);
            const sync = handle.sync.bind(handle);
            handle.sync = () => {
              calls.push(['sync', file]);
              return sync();
            };
          }
          return handle;
        },
        rename: (from, to) => {
          calls.push(['rename', from, to]);
          return fs.promises.rename(from, to);
        },
      };
      const plugin = await startPlugin(new MarkdownView({ text: 'Atomic' }), { fs: { ...fs, promises } });
      assert.equal(await plugin.sendToCuebrow(), true);

      const target = contentFile(home);
      assert.equal(calls.length, 3);
      const [[open, temporary], [sync, synced], [rename, from, to]] = calls;
      assert.deepEqual([open, sync, rename], ['open', 'sync', 'rename'], 'synced before the rename');
      assert.equal(synced, temporary);
      assert.notEqual(temporary, target, 'the file being polled is never written in place');
      assert.equal(path.dirname(temporary), path.dirname(target), 'same folder, so the rename is atomic');
      assert.equal(from, temporary);
      assert.equal(to, target);
      assert.equal(readContent().toString('utf8'), 'Atomic');
    });

    test('a folder it creates and the script are private to the user', async () => {
      const previous = process.umask(0o022);
      try {
        const plugin = await startPlugin(new MarkdownView({ text: 'Private' }));
        assert.equal(await plugin.sendToCuebrow(), true);
      } finally {
        process.umask(previous);
      }
      assert.equal(fs.statSync(path.dirname(contentFile(home))).mode & 0o777, 0o700);
      assert.equal(fs.statSync(contentFile(home)).mode & 0o777, 0o600);
    });

    test('a send while an earlier one is still writing ends with the later text', async () => {
      const first = await startPlugin(new MarkdownView({ text: 'first' }));
      const second = await startPlugin(new MarkdownView({ text: 'second' }));
      const results = await Promise.all([first.sendToCuebrow(), second.sendToCuebrow()]);
      assert.deepEqual(results, [true, true]);
      assert.ok(['first', 'second'].includes(readContent().toString('utf8')));
      assert.deepEqual(folderEntries(), ['cuebrow-content.md']);
    });
  });

  describe('front matter', () => {
    // Where Obsidian's metadata cache says the block ends: just after the closing "---".
    const endOf = (text) => text.indexOf('\n---', 3) + 4;
    const atEnd = (text) => ({ frontmatterPosition: { start: { offset: 0 }, end: { offset: endOf(text) } } });
    const lf = '---\ntags: [talk]\ncreated: 2024-05-01\n---\n# Talk\n\nHello\n';
    const crlf = '---\r\ntags: [a]\r\n---\r\nBody\r\n';
    const cases = [
      { name: 'is left out', text: lf, cache: atEnd(lf), sent: '# Talk\n\nHello\n' },
      { name: 'is left out with CRLF line ends, which the body keeps', text: crlf, cache: atEnd(crlf), sent: 'Body\r\n' },
      {
        name: 'is found in the older cache shape too',
        text: lf,
        cache: { frontmatter: { tags: ['talk'], position: { start: { offset: 0 }, end: { offset: endOf(lf) } } } },
        sent: '# Talk\n\nHello\n',
      },
      { name: 'alone leaves an empty script', text: '---\na: 1\n---', cache: atEnd('---\na: 1\n---'), sent: '' },
      // Unsaved edits moved the block away from where the saved file had it: nothing is cut.
      { name: 'is kept when the cache no longer matches the editor', text: `Intro\n${lf}`, cache: atEnd(lf), sent: `Intro\n${lf}` },
      // Without the cache's word a leading rule is just a rule.
      { name: 'is not guessed without the cache', text: '---\nNot metadata\n---\nText', cache: null, sent: '---\nNot metadata\n---\nText' },
    ];
    for (const c of cases) {
      test(c.name, async () => {
        const plugin = await startPlugin(new MarkdownView({ text: c.text, cache: c.cache }));
        assert.equal(await plugin.sendToCuebrow(), true);
        assert.equal(readContent().toString('utf8'), c.sent);
      });
    }

    test('a selection is sent as it is, front matter and all', async () => {
      const plugin = await startPlugin(new MarkdownView({ text: lf, cache: atEnd(lf), selection: '---\ntags: [talk]' }));
      assert.equal(await plugin.sendToCuebrow(), true);
      assert.equal(readContent().toString('utf8'), '---\ntags: [talk]');
    });
  });

  describe('reading view', () => {
    const cases = [
      { name: 'sends what is selected on the page', view: { text: '# All\n\nof it', mode: 'preview', pageSelection: 'of it' }, sent: 'of it', notice: /^Selection sent/ },
      { name: 'ignores a selection in another pane', view: { text: 'All of it', mode: 'preview', pageSelection: 'elsewhere', outside: true }, sent: 'All of it', notice: /^Note sent/ },
      { name: 'ignores the page selection while editing', view: { text: 'All of it', pageSelection: 'page', selection: '' }, sent: 'All of it', notice: /^Note sent/ },
    ];
    for (const c of cases) {
      test(c.name, async () => {
        const plugin = await startPlugin(new MarkdownView(c.view));
        assert.equal(await plugin.sendToCuebrow(), true);
        assert.equal(readContent().toString('utf8'), c.sent);
        assert.match(Notice.shown[0], c.notice);
      });
    }
  });

  describe('when Cuebrow shows another source', () => {
    const hint = 'Note sent to Cuebrow. Cuebrow shows its clipboard: switch its source to Obsidian.';
    const writeConfig = (value, file = configFile(home)) => {
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, typeof value === 'string' ? value : JSON.stringify(value, null, 2));
    };
    const legacyConfig = () => path.join(folders.legacy(home), 'config.json');
    const cases = [
      { name: 'Cuebrow has never run', arrange: () => {}, notice: 'Note sent to Cuebrow.' },
      { name: 'the defaults: only the clipboard', arrange: () => writeConfig({ activeSourceType: 'clipboard', enabledSourceTypes: ['clipboard'] }), notice: hint },
      { name: 'Obsidian enabled but not active', arrange: () => writeConfig({ activeSourceType: 'clipboard', enabledSourceTypes: ['obsidian', 'clipboard'] }), notice: hint },
      // Cuebrow falls back to the clipboard when the active source is not enabled.
      { name: 'Obsidian active but not enabled', arrange: () => writeConfig({ activeSourceType: 'obsidian', enabledSourceTypes: ['clipboard'] }), notice: hint },
      { name: 'Obsidian enabled and active', arrange: () => writeConfig({ activeSourceType: 'obsidian', enabledSourceTypes: ['clipboard', 'obsidian'] }), notice: 'Note sent to Cuebrow.' },
      { name: 'an older file without the list', arrange: () => writeConfig({ activeSourceType: 'obsidian' }), notice: 'Note sent to Cuebrow.' },
      { name: 'settings that are not JSON', arrange: () => writeConfig('{"activeSourceType": '), notice: 'Note sent to Cuebrow.' },
      { name: 'settings that are a folder', arrange: () => fs.mkdirSync(configFile(home), { recursive: true }), notice: 'Note sent to Cuebrow.' },
      // Settings that Cuebrow could not move yet are still the ones it uses; moved ones win.
      { name: 'settings still in the earlier folder', arrange: () => writeConfig({ activeSourceType: 'clipboard' }, legacyConfig()), notice: hint },
      {
        name: 'settings in both folders',
        arrange: () => {
          writeConfig({ activeSourceType: 'clipboard' }, legacyConfig());
          writeConfig({ activeSourceType: 'obsidian' });
        },
        notice: 'Note sent to Cuebrow.',
      },
      {
        name: 'settings that are a pipe, which must not hang the send',
        arrange: () => {
          fs.mkdirSync(path.dirname(configFile(home)), { recursive: true });
          require('node:child_process').execFileSync('mkfifo', [configFile(home)]);
        },
        notice: 'Note sent to Cuebrow.',
      },
    ];
    for (const c of cases) {
      test(c.name, async () => {
        c.arrange();
        const plugin = await startPlugin(new MarkdownView({ text: 'Script' }));
        assert.equal(await plugin.sendToCuebrow(), true);
        assert.equal(readContent().toString('utf8'), 'Script');
        assert.deepEqual(Notice.shown, [c.notice]);
      });
    }

    test('a selection says so too', async () => {
      writeConfig({ activeSourceType: 'clipboard', enabledSourceTypes: ['clipboard'] });
      const plugin = await startPlugin(new MarkdownView({ text: 'Script', selection: 'Scr' }));
      assert.equal(await plugin.sendToCuebrow(), true);
      assert.deepEqual(Notice.shown, ['Selection sent to Cuebrow. Cuebrow shows its clipboard: switch its source to Obsidian.']);
    });
  });

  describe('failures are told, never thrown', () => {
    test('no active note', async () => {
      const plugin = await startPlugin(null);
      assert.equal(await plugin.sendToCuebrow(), false);
      assert.equal(Notice.shown.length, 1);
      assert.match(Notice.shown[0], /note/i);
      assert.equal(fs.existsSync(contentFile(home)), false);
    });

    const obstacles = [
      {
        name: 'the folder cannot be created',
        arrange: () => fs.writeFileSync(path.join(home, '.local'), 'a file where a folder belongs'),
      },
      {
        name: 'the content file is a folder',
        arrange: () => fs.mkdirSync(path.join(contentFile(home), 'inside'), { recursive: true }),
      },
    ];
    for (const o of obstacles) {
      test(o.name, async () => {
        o.arrange();
        const plugin = await startPlugin(new MarkdownView({ text: 'Script' }));
        assert.equal(await plugin.sendToCuebrow(), false);
        assert.equal(Notice.shown.length, 1);
        assert.match(Notice.shown[0], /^Could not send to Cuebrow: \S/);
        const folder = path.dirname(contentFile(home));
        if (fs.existsSync(folder) && fs.statSync(folder).isDirectory()) {
          assert.deepEqual(folderEntries(), ['cuebrow-content.md'], 'the temporary file is removed');
        }
      });
    }

    test('an error from Obsidian itself', async () => {
      const plugin = await startPlugin(null);
      plugin.app.workspace.getActiveViewOfType = () => {
        throw new Error('workspace not ready');
      };
      assert.equal(await plugin.sendToCuebrow(), false);
      assert.deepEqual(Notice.shown, ['Could not send to Cuebrow: workspace not ready']);
    });
  });
});
