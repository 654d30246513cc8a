// The lists every process serves from memory: for each class, its online and offline list, the
// first LIST_MAX_ROWS proven records. A list request reads no database. A class's lists are
// read again when a record of it is proven (the worker's NOTIFY, heard on a connection of its
// own), and all of them every REFRESH_MS in case a notice was missed (a lost connection).
'use strict';
const { Client } = require('pg');
const rules = require('./rules');
const store = require('./store');

const REFRESH_MS = 60 * 1000;
// Notices of one class that arrive this close together are one refresh.
const GATHER_MS = 50;
const LISTS = ['online', 'offline'];

class Lists {
    constructor(c, db) {
        this.c = c;
        this.db = db;
        this.rows = new Map();  // "cls/list" -> [{objectId, Name, Score}]
        this.due = new Map();   // cls -> timer of its coming refresh
        this.closed = false;
    }

    async start() {
        await this.refreshAll();
        await this.listen();
        this.timer = setInterval(() => this.refreshAll().catch(e => console.error(`score board: lists not refreshed: ${e.message}`)), REFRESH_MS);
        this.timer.unref();
    }

    async listen() {
        const client = new Client({ connectionString: this.c.databaseURI, ...(this.c.databaseSocket ? { host: this.c.databaseSocket } : {}),
                                    application_name: 'grimpaw-score-lists' });
        client.on('notification', n => { if (rules.CLASSES.includes(n.payload)) this.soon(n.payload); });
        client.on('error', e => {
            console.error(`score board: lists lost their notices (${e.message}); listening again`);
            client.end().catch(() => {});
            if (!this.closed) setTimeout(() => this.listen().then(() => this.refreshAll()).catch(() => {}), 1000).unref();
        });
        await client.connect();
        await client.query(`LISTEN ${store.PROVEN}`);
        this.client = client;
    }

    soon(cls) {
        if (this.due.has(cls)) return;
        this.due.set(cls, setTimeout(() => {
            this.due.delete(cls);
            this.refresh(cls).catch(e => console.error(`score board: ${cls} not refreshed: ${e.message}`));
        }, GATHER_MS));
    }

    async refresh(cls) {
        for (const list of LISTS) this.rows.set(`${cls}/${list}`, await store.listed(this.db, cls, list));
    }

    async refreshAll() {
        for (const cls of rules.CLASSES) await this.refresh(cls);
    }

    // The first `limit` rows of a list, or null before the first read.
    get(cls, list, limit) {
        const rows = this.rows.get(`${cls}/${list}`);
        return rows ? rows.slice(0, limit) : null;
    }

    async stop() {
        this.closed = true;
        clearInterval(this.timer);
        for (const t of this.due.values()) clearTimeout(t);
        if (this.client) await this.client.end().catch(() => {});
    }
}

module.exports = { Lists, LISTS };
